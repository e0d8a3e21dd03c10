/*
 * Integration tests for the exposure sequences: ISO reached by stepping the VISCA gain, shutter
 * reached by a direct code or by stepping, and manual white balance with its R/B gains, plus the
 * AW and ONVIF forms of some of these. Most tests build a ViscaChannel whose test camera records
 * every packet and answers inquiries. MovingReading, queued late answers and queued error answers
 * shape what the camera reports. Each test then runs one apply_* coroutine through channel.run and
 * compares the sent packets with the cached ChannelState, the published states and the reading
 * control's suppressions and holds. Runtime fields are only changed inside coroutines run on the
 * channel, as set_kind and change_state do.
 */
#include "channel/runtime/channel_session.hpp"
#include "channel/sequences/exposure_sequences.hpp"
#include "channel/sequences/shutter_step.hpp"
#include "channel/sequences/wb_manual_step.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "integration/channel/visca_channel.hpp"
#include "peers/aw_camera.hpp"
#include "peers/onvif_device.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/visca/visca_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::channel::test {
namespace {

using desk::ProtocolKind;
using transport::ViscaInquiryKind;
using Bytes = ViscaCamera::Bytes;

// The expected wire packets. Recorded packets are compared with these byte for byte, and
// MovingReading ties the step commands to the inquiry answers.
const Bytes kGainInquiry = hex_bytes("81 09 04 4C FF");
const Bytes kShutterInquiry = hex_bytes("81 09 04 4A FF");
const Bytes kGainUp = hex_bytes("81 01 04 0C 02 FF");
const Bytes kGainDown = hex_bytes("81 01 04 0C 03 FF");
const Bytes kShutterCodeUp = hex_bytes("81 01 04 0A 03 FF");
const Bytes kShutterCodeDown = hex_bytes("81 01 04 0A 02 FF");

// Copies the packet's bytes into a Bytes vector, the form that react_to and the recorded packets
// use.
Bytes bytes_of(const transport::ViscaPacket& packet) { return {packet.bytes().begin(), packet.bytes().end()}; }

// A 16-bit value as a reply's four data bytes, one nibble each.
Bytes nibbles(int value) {
  // For example, nibbles(20) gives {0x0, 0x0, 0x1, 0x4} and nibbles(0x0FFF) gives {0x0, 0xF, 0xF,
  // 0xF}. Bits above the sixteenth are dropped.
  return {static_cast<std::uint8_t>(value >> 12 & 0x0F), static_cast<std::uint8_t>(value >> 8 & 0x0F),
          static_cast<std::uint8_t>(value >> 4 & 0x0F), static_cast<std::uint8_t>(value & 0x0F)};
}

std::vector<Bytes> repeated(const Bytes& packet, std::size_t times) { return std::vector<Bytes>(times, packet); }

// Concatenates the parts in the order given, so an expected packet list can be written as runs of
// single packets and repeats.
std::vector<Bytes> joined(std::initializer_list<std::vector<Bytes>> parts) {
  std::vector<Bytes> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A reading of the stand-in that its step commands move by one.
class MovingReading {
 public:
  // Sets the inquiry's answer to the starting value at once, so the camera reports it before any
  // step arrives.
  MovingReading(ViscaCamera& camera, Bytes inquiry, int value)
      : camera_(camera), inquiry_(std::move(inquiry)), value_(std::make_shared<std::atomic<int>>(value)) {
    camera_.set_inquiry_answer(inquiry_, nibbles(value));
  }
  // Every time the camera receives command, the shared counter moves by step and the inquiry
  // answer is replaced, so the next inquiry sees the new value. Registering an up and a down
  // command with opposite steps lets one reading move both ways. The reaction keeps the camera's
  // address, so the camera must outlive it.
  void moves_with(const Bytes& command, int step) {
    camera_.react_to(command, [camera = &camera_, inquiry = inquiry_, value = value_, step] {
      camera->set_inquiry_answer(inquiry, nibbles(*value += step));
    });
  }
  int value() const { return *value_; }

 private:
  ViscaCamera& camera_;
  Bytes inquiry_;
  // One counter shared by every reaction that moves_with registers and by value().
  std::shared_ptr<std::atomic<int>> value_;
};

// Writes the kind inside a coroutine run on the channel. The kind picks the shutter range and the
// packet forms checked below.
void set_kind(ViscaChannel& channel, ProtocolKind kind) {
  channel.run([](std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind) -> boost::asio::awaitable<void> {
    runtime->config.protocolKind = kind;
    co_return;
  }(channel.runtime(), kind));
}

// Lets a test seed ChannelState before a sequence runs, for example the gain a stepping starts
// from.
template <typename Change>
void change_state(ChannelFixture& channel, Change change) {
  channel.run([](std::shared_ptr<ChannelRuntime> runtime, Change change) -> boost::asio::awaitable<void> {
    change(runtime->state);
    co_return;
  }(channel.runtime(), change));
}

// Nothing reaches the camera once the disconnect has returned but for one
// datagram that may have been sent just before and not yet read.
void expect_silence_after_disconnect(const ViscaCamera& camera, std::size_t sent_before) {
  // A datagram already in flight gets up to 50ms to arrive. At most one packet beyond the count
  // taken right after the disconnect is allowed, and then 300ms must pass with nothing more. With
  // 6 sent, a seventh is accepted but an eighth fails.
  camera.wait_for_packets(sent_before + 1, 50ms);
  const std::size_t settled = camera.packets().size();
  EXPECT_LE(settled, sent_before + 1);
  EXPECT_FALSE(camera.wait_for_packets(settled + 1, 300ms)) << "the camera still got packets";
}

// A stepping counts as ended only when the flag is off and the gain reading is back in the holds.
// Waiting on both keeps the test from checking state between the two changes.
bool stepping_ended(ViscaChannel& channel) {
  return eventually([&] { return !channel.read_field(&ChannelRuntime::iso_stepping); }) &&
         eventually([&] { return channel.reading_control().holds.contains(ViscaInquiryKind::Gain); });
}

// The same two-part end condition for shutter convergence, on the converging flag and the shutter
// reading.
bool convergence_ended(ViscaChannel& channel) {
  return eventually([&] { return !channel.read_field(&ChannelRuntime::converging_shutter); }) &&
         eventually([&] { return channel.reading_control().holds.contains(ViscaInquiryKind::Shutter); });
}

// ---- ISO

TEST(IsoStepping, StepsTheGainUpUntilTheCameraReportsTheTarget) {
  ViscaChannel channel;
  // The cache and the camera both start at gain 3. Five up steps are needed to reach 8, the gain
  // that the expectations below pair with ISO 800.
  change_state(channel, [](ChannelState& s) { s.gainRaw = 3; });
  MovingReading gain(channel.camera, kGainInquiry, 3);
  gain.moves_with(kGainUp, 1);
  channel.run(apply_iso(channel.runtime(), 800));
  // Right after apply_iso returns, the stepping is still running and the gain reading is
  // suppressed.
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::iso_stepping));
  EXPECT_TRUE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Gain));
  ASSERT_TRUE(stepping_ended(channel));

  // Each step waits for the camera's new value before the next; nothing else
  // goes to the camera in between.
  std::vector<Bytes> expected;
  for (int step = 0; step < 5; ++step) expected.insert(expected.end(), {kGainUp, kGainInquiry});
  EXPECT_EQ(channel.camera.packets(), expected);
  const ChannelState state = channel.state();
  EXPECT_EQ(state.gainRaw, 8);
  EXPECT_EQ(state.iso, 800);
  EXPECT_EQ(state.lastError, std::nullopt);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::requested_iso), 800u);
  // Ending the stepping lifts the suppression and empties iso_target, which is read below through
  // a coroutine on the channel.
  EXPECT_FALSE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Gain));
  const auto target = channel.run(
      [](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<std::optional<std::uint32_t>> {
        co_return runtime->iso_target;
      }(channel.runtime()));
  EXPECT_FALSE(target.has_value());
  // Publication follows the state change only later, hence eventually.
  ASSERT_TRUE(eventually([&] { return !channel.published().empty() && channel.published().back().gainRaw == 8; }));
}

TEST(IsoStepping, ACameraWhoseGainDoesNotMoveGetsOneStepAndTwelveChecks) {
  ViscaChannel channel;
  change_state(channel, [](ChannelState& s) { s.gainRaw = 3; });
  // The camera keeps answering 3 whatever is sent. After one up step the sequence inquires twelve
  // times and then gives up. The failure goes to lastError and is not counted as a failed request.
  channel.camera.set_inquiry_answer(kGainInquiry, nibbles(3));
  channel.run(apply_iso(channel.runtime(), 800));
  ASSERT_TRUE(stepping_ended(channel));
  EXPECT_EQ(channel.camera.packets(), joined({{kGainUp}, repeated(kGainInquiry, 12)}));
  const ChannelState state = channel.state();
  EXPECT_EQ(state.lastError, "Camera would not move gain past ISO 300");
  EXPECT_EQ(state.diagnostics.requestsFailed, 0u);
}

TEST(IsoStepping, ANewTargetDuringASteppingTurnsItAroundWithoutASecondTask) {
  ViscaChannel channel;
  // From 10 towards 1400 the stepping goes up. The late first answer holds it in its first check
  // long enough for the 900 request to join the same task, which then steps down from 11 to 9.
  change_state(channel, [](ChannelState& s) { s.gainRaw = 10; });
  MovingReading gain(channel.camera, kGainInquiry, 10);
  gain.moves_with(kGainUp, 1);
  gain.moves_with(kGainDown, -1);
  // The first step's answer comes late, so that the second request finds the
  // stepping running.
  channel.camera.answer_next(ViscaCamera::Answer::late(200ms));
  channel.run(apply_iso(channel.runtime(), 1400));
  ASSERT_TRUE(channel.camera.wait_for_packets(1));
  channel.run(apply_iso(channel.runtime(), 900));
  ASSERT_TRUE(stepping_ended(channel));
  // Up once (11), then down to 9: one task, each step checked.
  EXPECT_EQ(channel.camera.packets(), joined({{kGainUp, kGainInquiry}, {kGainDown, kGainInquiry},
                                              {kGainDown, kGainInquiry}}));
  EXPECT_EQ(channel.state().gainRaw, 9);
  EXPECT_EQ(channel.state().iso, 900);
}

TEST(IsoStepping, ADisconnectStopsTheSteppingAtOnce) {
  ViscaChannel channel;
  // From gain 1 towards 6400 many steps remain. Six packets are three step-and-check pairs, so the
  // disconnect lands mid-stepping.
  change_state(channel, [](ChannelState& s) { s.gainRaw = 1; });
  MovingReading gain(channel.camera, kGainInquiry, 1);
  gain.moves_with(kGainUp, 1);
  channel.run(apply_iso(channel.runtime(), 6400));
  ASSERT_TRUE(channel.camera.wait_for_packets(6));
  channel.run(disconnect_channel_session(channel.runtime()));
  const std::size_t sent = channel.camera.packets().size();
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::iso_stepping));
  EXPECT_FALSE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Gain));
  expect_silence_after_disconnect(channel.camera, sent);
}

TEST(Iso, IsNormalisedToWholeHundredsWithin100To6400) {
  struct Case {
    std::int32_t asked;
    std::int32_t stored;
  };
  // Values round to the nearest hundred, with 150 going up to 200 and 149 down to 100, then clamp
  // to 100..6400. That is why 30 and -250 become 100, and 9000 and INT32_MAX become 6400.
  for (const Case c : {Case{150, 200}, Case{149, 100}, Case{30, 100}, Case{9000, 6400}, Case{-250, 100},
                       Case{2147483647, 6400}}) {
    ChannelFixture channel({}, 2, scaled_timing());
    channel.run(apply_iso(channel.runtime(), c.asked));
    EXPECT_EQ(channel.state().iso, c.stored) << c.asked;
    EXPECT_EQ(channel.read_field(&ChannelRuntime::requested_iso), static_cast<std::uint32_t>(c.stored)) << c.asked;
    // Without a link only the cached value changes.
    EXPECT_TRUE(channel.published().empty());
    EXPECT_FALSE(channel.read_field(&ChannelRuntime::iso_stepping));
  }
}

// ---- Shutter

TEST(ShutterStep, ClampsTheCodeToTheKindsRangeAndWithoutALinkOnlyStoresIt) {
  struct Case {
    ProtocolKind kind;
    std::int32_t asked;
    std::int32_t stored;
  };
  // GenericVisca codes clamp to 9..34 and KatoVision codes to 3..11, as 40→34, 3→9, -5→9 and 20→11
  // show. The target is stored even without a link, and no convergence starts.
  for (const Case c : {Case{ProtocolKind::GenericVisca, 40, 34}, Case{ProtocolKind::GenericVisca, 3, 9},
                       Case{ProtocolKind::KatoVision, 3, 3}, Case{ProtocolKind::KatoVision, 20, 11},
                       Case{ProtocolKind::GenericVisca, -5, 9}}) {
    desk::ChannelConfig config;
    config.protocolKind = c.kind;
    ChannelFixture channel(config, 2, scaled_timing());
    channel.run(apply_shutter(channel.runtime(), c.asked));
    EXPECT_EQ(channel.state().shutterCode, c.stored) << c.asked;
    EXPECT_EQ(channel.read_field(&ChannelRuntime::shutter_target), static_cast<std::uint32_t>(c.stored));
    EXPECT_FALSE(channel.read_field(&ChannelRuntime::converging_shutter));
    EXPECT_TRUE(channel.published().empty());
  }
}

TEST(ShutterConvergence, ACameraThatHonoursTheDirectCommandIsSetAndReadBackOnce) {
  ViscaChannel channel;
  set_kind(channel, ProtocolKind::GenericVisca);
  // The shutter reads 25 until the direct command for 20 arrives. That command's reaction makes
  // the inquiry answer 20, and one read-back matching the target marks the camera as honouring the
  // direct command.
  MovingReading shutter(channel.camera, kShutterInquiry, 25);
  channel.camera.react_to(bytes_of(transport::build_visca_shutter(20)),
                          [&camera = channel.camera] { camera.set_inquiry_answer(kShutterInquiry, nibbles(20)); });
  channel.run(apply_shutter(channel.runtime(), 20));
  ASSERT_TRUE(convergence_ended(channel));
  EXPECT_EQ(channel.camera.packets(), (std::vector<Bytes>{hex_bytes("81 01 04 4A 00 00 01 04 FF"), kShutterInquiry}));
  const ChannelState state = channel.state();
  EXPECT_EQ(state.supportsDirectShutter, true);
  EXPECT_EQ(state.shutterCode, 20);
  EXPECT_EQ(state.lastError, std::nullopt);
  ASSERT_TRUE(eventually([&] { return !channel.published().empty() && !channel.published().back().convergingShutter; }));
}

TEST(ShutterConvergence, ACameraThatIgnoresTheDirectCommandIsSteppedFromThenOn) {
  ViscaChannel channel;
  set_kind(channel, ProtocolKind::GenericVisca);
  MovingReading shutter(channel.camera, kShutterInquiry, 25);
  shutter.moves_with(kShutterCodeUp, 1);
  shutter.moves_with(kShutterCodeDown, -1);

  // After the direct command for 28 the camera still reads 25. The sequence reads again, marks the
  // direct command unsupported, steps up three times without checking each step, and reads the
  // code once at the end.
  channel.run(apply_shutter(channel.runtime(), 28));
  ASSERT_TRUE(convergence_ended(channel));
  EXPECT_EQ(channel.camera.packets(),
            joined({{hex_bytes("81 01 04 4A 00 00 01 0C FF"), kShutterInquiry, kShutterInquiry},
                    repeated(kShutterCodeUp, 3),
                    {kShutterInquiry}}));
  ChannelState state = channel.state();
  EXPECT_EQ(state.supportsDirectShutter, false);
  EXPECT_EQ(state.shutterCode, 28);
  EXPECT_EQ(state.lastError, std::nullopt);

  // The next convergence goes straight to stepping.
  const std::size_t before = channel.camera.packets().size();
  channel.run(apply_shutter(channel.runtime(), 26));
  ASSERT_TRUE(eventually([&] { return channel.camera.packets().size() == before + 4; }));
  ASSERT_TRUE(convergence_ended(channel));
  const auto packets = channel.camera.packets();
  EXPECT_EQ(std::vector<Bytes>(packets.begin() + static_cast<std::ptrdiff_t>(before), packets.end()),
            joined({{kShutterInquiry}, repeated(kShutterCodeDown, 2), {kShutterInquiry}}));
  EXPECT_EQ(channel.state().shutterCode, 26);
}

TEST(ShutterConvergence, ACodeFarOffTheScaleCostsNoMoreStepsThanTheScaleIsWide) {
  ViscaChannel channel;
  set_kind(channel, ProtocolKind::GenericVisca);
  // The camera reports 0x0FFF, far above the GenericVisca range of 9..34. The down steps stop at
  // 25, the range's width of 34 − 9. The packets are therefore direct command and read, one read,
  // 25 steps and a final read. The unnamed code shows as a dash in the message, and 30 is named
  // 1/60.
  channel.camera.set_inquiry_answer(kShutterInquiry, nibbles(0x0FFF));
  channel.run(apply_shutter(channel.runtime(), 30));
  ASSERT_TRUE(convergence_ended(channel));
  const auto packets = channel.camera.packets();
  EXPECT_EQ(std::count(packets.begin(), packets.end(), kShutterCodeDown), 25);
  EXPECT_EQ(packets.size(), 2u + 1u + 25u + 1u);
  EXPECT_EQ(channel.state().lastError, "Shutter stopped at \u2014; the camera would not go to 1/60.");
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 0u);
}

TEST(ShutterConvergence, APassThatDoesNotArriveSaysWhereTheShutterStopped) {
  struct Case {
    const char* name;
    ProtocolKind kind;
    std::int32_t code;
    std::int32_t target;
    std::optional<std::uint8_t> step_error;
    std::string expected;
  };
  // In the first case a KatoVision camera keeps answering 3 though the target is 5. In the second,
  // the first queued answer, to the opening read, is normal, and the second, to the first up step,
  // is an error reply whose text ends the message.
  const std::vector<Case> cases{
      {"kato stays put", ProtocolKind::KatoVision, 3, 5, std::nullopt,
       "Shutter stopped at 1/5; the camera would not go to 1/10."},
      {"a step refused", ProtocolKind::GenericVisca, 25, 28, 0x41,
       "Shutter stopped at 1/200: Command not executable in this mode."},
  };
  for (const Case& c : cases) {
    ViscaChannel channel;
    set_kind(channel, c.kind);
    change_state(channel, [](ChannelState& s) { s.supportsDirectShutter = false; });
    channel.camera.set_inquiry_answer(kShutterInquiry, nibbles(c.code));
    if (c.step_error) {
      channel.camera.answer_next(ViscaCamera::Answer::normal());
      channel.camera.answer_next(ViscaCamera::Answer::error(*c.step_error));
    }
    channel.run(apply_shutter(channel.runtime(), c.target));
    ASSERT_TRUE(convergence_ended(channel)) << c.name;
    EXPECT_EQ(channel.state().lastError, c.expected) << c.name;
    EXPECT_EQ(channel.state().shutterCode, c.code) << c.name;
    if (c.step_error) {
      // The first refused step ends the stepping; the code is read once more.
      EXPECT_EQ(channel.camera.packets(), (std::vector<Bytes>{kShutterInquiry, kShutterCodeUp, kShutterInquiry}))
          << c.name;
    }
  }
}

TEST(ShutterConvergence, ANewTargetDuringAPassGetsOneMorePassAndNoSecondTask) {
  ViscaChannel channel;
  set_kind(channel, ProtocolKind::GenericVisca);
  // The pass from 20 towards 22 steps without the direct command. Its late first answer keeps the
  // pass busy while 19 is requested. That pass finishes at 22, and one more pass reads 22, steps
  // down three times to 19, and reads again.
  change_state(channel, [](ChannelState& s) { s.supportsDirectShutter = false; });
  MovingReading shutter(channel.camera, kShutterInquiry, 20);
  shutter.moves_with(kShutterCodeUp, 1);
  shutter.moves_with(kShutterCodeDown, -1);
  channel.camera.answer_next(ViscaCamera::Answer::late(200ms));
  channel.run(apply_shutter(channel.runtime(), 22));
  ASSERT_TRUE(channel.camera.wait_for_packets(1));
  const std::size_t published = channel.published().size();
  channel.run(apply_shutter(channel.runtime(), 19));
  // The second request only stores the new code; the running pass picks it up.
  EXPECT_EQ(channel.published().size(), published) << "only a started convergence publishes";
  EXPECT_EQ(channel.state().shutterCode, 19);
  ASSERT_TRUE(convergence_ended(channel));
  EXPECT_EQ(channel.camera.packets(),
            joined({{kShutterInquiry}, repeated(kShutterCodeUp, 2), {kShutterInquiry},
                    {kShutterInquiry}, repeated(kShutterCodeDown, 3), {kShutterInquiry}}));
  EXPECT_EQ(channel.state().shutterCode, 19);
}

TEST(ShutterConvergence, ADisconnectStopsItAndFreesTheShutterReading) {
  ViscaChannel channel;
  set_kind(channel, ProtocolKind::GenericVisca);
  change_state(channel, [](ChannelState& s) { s.supportsDirectShutter = false; });
  // From 9 to 34 many steps lie ahead. Every answer not already queued arrives 100ms late, so the
  // disconnect after three packets catches the pass midway.
  channel.camera.set_inquiry_answer(kShutterInquiry, nibbles(9));
  channel.camera.answer_rest(ViscaCamera::Answer::late(100ms));
  channel.run(apply_shutter(channel.runtime(), 34));
  ASSERT_TRUE(channel.camera.wait_for_packets(3));
  channel.run(disconnect_channel_session(channel.runtime()));
  const std::size_t sent = channel.camera.packets().size();
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::converging_shutter));
  EXPECT_FALSE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Shutter));
  expect_silence_after_disconnect(channel.camera, sent);
}

// ---- White balance and R/B gains

TEST(ManualWhiteBalance, SwitchesTheModeAndSendsBothGainsInOneCommand) {
  struct Case {
    ProtocolKind kind;
    std::int32_t red;
    std::int32_t blue;
    std::int32_t stored_red;
    std::int32_t stored_blue;
    std::vector<Bytes> packets;
  };
  // On GenericVisca, gains of 18 and 18 are stored and sent as 128 each, while 18 and 40 are kept.
  // ObsbotTail2 gets no mode command, only the two gain packets.
  const std::vector<Case> cases{
      {ProtocolKind::GenericVisca, 18, 18, 128, 128,
       {hex_bytes("81 01 04 35 05 FF"), hex_bytes("81 01 04 43 00 00 08 00 FF"),
        hex_bytes("81 01 04 44 00 00 08 00 FF")}},
      {ProtocolKind::GenericVisca, 18, 40, 18, 40,
       {hex_bytes("81 01 04 35 05 FF"), hex_bytes("81 01 04 43 00 00 01 02 FF"),
        hex_bytes("81 01 04 44 00 00 02 08 FF")}},
      {ProtocolKind::ObsbotTail2, 18, 18, 18, 18,
       {hex_bytes("81 01 04 43 00 00 01 03 FF"), hex_bytes("81 01 04 44 00 00 01 03 FF")}},
      // The state keeps its own value; only what is sent is clamped.
      {ProtocolKind::KatoVision, 300, -4, 300, -4,
       {hex_bytes("81 01 04 35 05 FF"), hex_bytes("81 01 04 43 00 00 0F 0F FF"),
        hex_bytes("81 01 04 44 00 00 00 00 FF")}},
  };
  for (const Case& c : cases) {
    ViscaChannel channel;
    set_kind(channel, c.kind);
    change_state(channel, [&](ChannelState& s) {
      s.rbRed = c.red;
      s.rbBlue = c.blue;
    });
    channel.run(apply_wb_mode(channel.runtime()));
    EXPECT_EQ(channel.camera.packets(), c.packets) << c.red << "/" << c.blue;
    const ChannelState state = channel.state();
    // Mode 16 is the manual white balance mode, and wb_manual follows it.
    EXPECT_EQ(state.wbMode, 16);
    EXPECT_EQ(state.rbRed, c.stored_red);
    EXPECT_EQ(state.rbBlue, c.stored_blue);
    EXPECT_EQ(state.lastError, std::nullopt);
    EXPECT_TRUE(channel.read_field(&ChannelRuntime::wb_manual));
  }
}

TEST(ManualWhiteBalance, WithoutAnyLinkStoresTheModeAndTheKindsNeutralGains) {
  desk::ChannelConfig config;
  config.protocolKind = ProtocolKind::PanasonicHcRop;
  ChannelFixture channel(config, 2, scaled_timing());
  // With no link, the PanasonicHcRop kind's neutral gains, 0 and 0, replace the cached ones, and
  // the state is published once.
  channel.run(apply_wb_mode(channel.runtime()));
  const ChannelState state = channel.state();
  EXPECT_EQ(state.wbMode, 16);
  EXPECT_EQ(state.rbRed, 0);
  EXPECT_EQ(state.rbBlue, 0);
  ASSERT_EQ(channel.published().size(), 1u);
  EXPECT_EQ(channel.published()[0].wbMode, 16);
}

TEST(RbGain, OnVisca) {
  struct Case {
    ProtocolKind kind;
    bool manual;
    bool red;
    std::int32_t value;
    std::int32_t stored;
    std::vector<Bytes> packets;
  };
  // ObsbotTail2 blue 50 is stored as 34 and GenericVisca blue 300 as 255, each kind's top as these
  // cases show. Outside manual mode nothing is sent and blue stays at 18 instead of taking 10.
  const std::vector<Case> cases{
      {ProtocolKind::ObsbotTail2, true, true, 20, 20, {hex_bytes("81 01 04 43 00 00 01 05 FF")}},
      {ProtocolKind::ObsbotTail2, true, false, 50, 34, {hex_bytes("81 01 04 44 00 00 02 03 FF")}},
      {ProtocolKind::GenericVisca, true, false, 300, 255, {hex_bytes("81 01 04 44 00 00 0F 0F FF")}},
      // Outside the manual R/B mode a gain does not exist.
      {ProtocolKind::GenericVisca, false, false, 10, 18, {}},
  };
  for (const Case& c : cases) {
    ViscaChannel channel;
    set_kind(channel, c.kind);
    channel.write_field(&ChannelRuntime::wb_manual, c.manual);
    channel.run(apply_rb_gain(channel.runtime(), c.red, c.value));
    EXPECT_EQ(channel.camera.packets(), c.packets) << c.value;
    const ChannelState state = channel.state();
    EXPECT_EQ(c.red ? state.rbRed : state.rbBlue, c.stored) << c.value;
    EXPECT_EQ(state.lastError, std::nullopt);
    // The gain is neither suppressed nor read back.
    EXPECT_TRUE(channel.reading_control().suppressed.empty());
    EXPECT_EQ(channel.pending_requeries(), 0u);
    // One publication for each sent packet, and none when nothing goes out.
    EXPECT_EQ(channel.published().size(), c.packets.size()) << "published before the exchange";
  }
}

TEST(RbGain, OnAwCamerasInTheirOwnForm) {
  struct Case {
    bool legacy;
    bool red;
    std::int32_t value;
    std::string command;
  };
  // Legacy and current AW cameras take different commands for the same gain. The camera has an
  // answer registered only for the expected command. The stored gain is the value clamped to
  // -150..150, so -200 is kept as -150.
  for (const Case& c : {Case{false, true, 40, "OSG:39:828"}, Case{true, true, 40, "ORI:0BE"},
                        Case{false, false, -200, "OSG:3A:76A"}, Case{true, false, 0, "OBI:096"}}) {
    tavrin::test::AwCamera camera;
    camera.answer("aw_cam", c.command, {.body = c.command});
    desk::ChannelConfig config;
    config.protocolKind = ProtocolKind::PanasonicAW;
    ChannelFixture channel(config, 2, scaled_timing());
    channel.write_field(&ChannelRuntime::aw_legacy, c.legacy);
    // The AW target is set on the runtime inside a coroutine. apply_rb_gain then sends exactly one
    // request to it.
    auto target = std::make_shared<transport::AwTarget>(camera.host(), camera.port());
    channel.run([](std::shared_ptr<ChannelRuntime> runtime,
                   std::shared_ptr<transport::AwTarget> target) -> boost::asio::awaitable<void> {
      runtime->aw_target = std::move(target);
      co_return;
    }(channel.runtime(), target));
    channel.run(apply_rb_gain(channel.runtime(), c.red, c.value));
    ASSERT_EQ(camera.targets().size(), 1u) << c.command;
    EXPECT_NE(camera.targets()[0].find("cmd=" + c.command + "&"), std::string::npos) << camera.targets()[0];
    const ChannelState state = channel.state();
    EXPECT_EQ(c.red ? state.rbRed : state.rbBlue, std::clamp(c.value, -150, 150));
    EXPECT_EQ(state.lastError, std::nullopt) << c.command;
  }
}

TEST(OnvifImaging, IsoAndTheManualGainsGoOutAsImagingSettings) {
  tavrin::test::OnvifDevice device;
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.protocolKind = ProtocolKind::Onvif;
  config.host = device.host();
  config.port = device.port();
  // Connects a real session to the ONVIF test device and waits until it is online before any
  // sequence runs.
  ChannelFixture channel(config, 2, quick_channel_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return channel.state().status == ChannelStatus::Online; }));
  // The camera reports manual white balance (mode 16) in its settings.
  ASSERT_TRUE(eventually([&] { return channel.read_field(&ChannelRuntime::wb_manual); }));

  // ISO 200 sits half-way between two gains; the span over which the gain
  // is spread is a hair above six stops, so it rounds down.
  for (const std::int32_t iso : {6400, 100, 1600, 200}) channel.run(apply_iso(channel.runtime(), iso));
  // The red gain of 300 goes out as CrGain 255, and the mode switch follows it.
  channel.run(apply_rb_gain(channel.runtime(), true, 300));
  channel.run(apply_wb_mode(channel.runtime()));
  // Every exchange of the sequences has ended here.
  const auto error_after_sequences = channel.state().lastError;
  channel.run(disconnect_channel_session(channel.runtime()));

  std::vector<std::string> settings;
  for (const auto& request : device.requests()) {
    if (request.operation != "SetImagingSettings") continue;
    // 22 is the length of "<timg:ImagingSettings>", so the substring is the element's content.
    const auto start = request.body.find("<timg:ImagingSettings>") + 22;
    settings.push_back(request.body.substr(start, request.body.find("</timg:ImagingSettings>") - start));
  }
  // Four ISO settings, the red gain, the mode, and then the two gains that the mode switch sends
  // from the cache.
  ASSERT_EQ(settings.size(), 8u);
  // 6400 maps to gain 15 and 100 to gain 0. ISO 1600 is four stops up, so 4 × 15 / 6 = 10. ISO 200
  // is one stop up, giving 2.5, which becomes 2 on the slightly wider span.
  EXPECT_EQ(settings[0], "<tt:Exposure><tt:Gain>15</tt:Gain></tt:Exposure>");
  EXPECT_EQ(settings[1], "<tt:Exposure><tt:Gain>0</tt:Gain></tt:Exposure>");
  EXPECT_EQ(settings[2], "<tt:Exposure><tt:Gain>10</tt:Gain></tt:Exposure>");
  EXPECT_EQ(settings[3], "<tt:Exposure><tt:Gain>2</tt:Gain></tt:Exposure>");
  EXPECT_EQ(settings[4], "<tt:WhiteBalance><tt:CrGain>255</tt:CrGain></tt:WhiteBalance>");
  EXPECT_NE(settings[5].find("MANUAL"), std::string::npos) << settings[5];
  // The poll keeps the cached gains current: only the order is certain here.
  EXPECT_TRUE(settings[6].starts_with("<tt:WhiteBalance><tt:CrGain>")) << settings[6];
  EXPECT_TRUE(settings[7].starts_with("<tt:WhiteBalance><tt:CbGain>")) << settings[7];
  EXPECT_EQ(error_after_sequences, std::nullopt);
  EXPECT_EQ(channel.state().lastError, std::nullopt) << "the disconnect's own cancellation is no error";
  EXPECT_EQ(channel.read_field(&ChannelRuntime::requested_iso), 800u) << "an ONVIF request is not an OSC one";
}

}  // namespace
}  // namespace tavrin::channel::test
