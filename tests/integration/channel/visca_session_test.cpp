/*
 * Tests how a channel polls a VISCA camera and runs its session against a ViscaCamera on loopback.
 * The tests cover which readings each protocol kind asks for, what a single poll pass skips or
 * stops on, and how connect_channel_session probes, goes online, polls, fails and retries. The
 * helpers build channel configs and expected inquiry packets through build_visca_inquiry, so the
 * camera's recorded packets can be compared in order with lists derived from visca_poll_readings.
 * ViscaPass drives single passes on a runtime whose link ViscaChannel has already opened. The
 * ViscaSession tests drive whole sessions through ChannelFixture, read the published states and
 * their timestamps, and disconnect the session before the fixture goes.
 */
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/visca/visca_poll.hpp"
#include "integration/channel/channel_camera_fixture.hpp"
#include "integration/channel/visca_channel.hpp"
#include "peers/visca_camera.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_inquiry.hpp"

#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using tavrin::test::eventually;
using tavrin::test::hex_bytes;
using tavrin::test::ViscaCamera;
using test::ChannelFixture;
using test::has_published;
using test::status_trail;
using R = ReadingKind;

// Starts from quick_channel_timing and shortens the poll interval, the slot stagger and the link's
// exchange, connect and reset-answer limits, so that passes, failures and retries all happen well
// within the tests' waits. The 40ms exchange limit is the one that tests widen to 2s when the
// camera answers everything.
ChannelTiming session_timing() {
  ChannelTiming timing = test::quick_channel_timing();
  timing.visca.poll = 30ms;
  timing.visca.slot_stagger = 5ms;
  timing.visca.link = {.exchange = 40ms, .connect = 500ms, .reset_answer = 50ms};
  return timing;
}

desk::ChannelConfig visca_channel(desk::ProtocolKind kind, desk::ViscaTransport transport, std::uint16_t port) {
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.protocolKind = kind;
  config.viscaTransport = transport;
  config.host = " 127.0.0.1\t";
  config.port = port;
  return config;
}

// Copies the packet's bytes into the camera's byte type, so that they compare directly with what
// the camera recorded.
ViscaCamera::Bytes inquiry_bytes(ReadingKind reading) {
  const auto packet = transport::build_visca_inquiry(reading);
  return {packet.bytes().begin(), packet.bytes().end()};
}

// A camera that answers every inquiry: ExposureMode manual, the rest small values.
void answer_every_inquiry(ViscaCamera& camera) {
  // Walks every inquiry kind by index and casts it to ReadingKind, so the two numberings must line
  // up. Every answer is the four-byte default, except PanTiltPosition, which gets eight zero
  // bytes, and ExposureMode, which gets 0x03.
  for (int i = 0; i < transport::kViscaInquiryKindCount; ++i) {
    const auto reading = static_cast<ReadingKind>(i);
    ViscaCamera::Bytes payload{0x00, 0x00, 0x00, 0x01};
    if (reading == R::PanTiltPosition) payload = {0, 0, 0, 0, 0, 0, 0, 0};
    if (reading == R::ExposureMode) payload = {0x03};
    camera.set_inquiry_answer(inquiry_bytes(reading), payload);
  }
}

// Keeps the order of `readings`, so a comparison with camera.packets() checks the order of the
// inquiries as well as their bytes.
std::vector<ViscaCamera::Bytes> inquiries_of(const std::vector<ReadingKind>& readings) {
  std::vector<ViscaCamera::Bytes> out;
  for (const auto reading : readings) out.push_back(inquiry_bytes(reading));
  return out;
}

// Does no bounds check: the caller must ensure from + count <= all.size().
// RawCarriersProbeGoOnline... does this by waiting for the exact packet count before it slices.
std::vector<ViscaCamera::Bytes> slice(const std::vector<ViscaCamera::Bytes>& all, std::size_t from, std::size_t count) {
  return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Reads the runtime's link through run, so the read happens on the channel's strand. The result is
// null when no link is set.
std::shared_ptr<transport::ViscaLink> visca_link_of(ChannelFixture& channel) {
  return channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<std::shared_ptr<transport::ViscaLink>> {
    co_return runtime->visca_link;
  }(channel.runtime()));
}

// The same five-reading partial list holds for every protocol kind. Only the full lists differ
// from one kind to another.
TEST(ViscaPollReadings, EachKindAsksItsReadingsInOrder) {
  using K = desk::ProtocolKind;
  // 21 readings, shared by GenericVisca and ObsbotTailAir and used as the base for the other
  // kinds.
  const std::vector<R> common{R::PanTiltPosition, R::FocusMode,  R::ExposureMode,     R::Shutter,
                              R::Gain,            R::Iris,       R::Backlight,        R::ExposureCompensation,
                              R::Flicker,         R::ImageStyle, R::Brightness,       R::Contrast,
                              R::Saturation,      R::Sharpness,  R::Hue,              R::WhiteBalanceMode,
                              R::RedGain,         R::BlueGain,   R::ColorTemperature, R::Record,
                              R::Orientation};
  // Tail 2 asks for the common 21 readings plus five tracking readings at the end, 26 in all.
  auto tail2 = common;
  tail2.insert(tail2.end(), {R::AiTracking, R::TrackMode, R::TrackSpeed, R::AutoZoom, R::OnlyMe});
  std::vector<R> kato;
  // KatoVision drops the common Flicker and Sharpness and appends its own variants of them after
  // the AI tracking reading: 21 - 2 + 3 = 22.
  std::ranges::copy_if(common, std::back_inserter(kato), [](R r) { return r != R::Flicker && r != R::Sharpness; });
  kato.insert(kato.end(), {R::AiTrackingGeneric, R::FlickerKato, R::SharpnessKato});
  const std::vector<R> partial{R::ExposureMode, R::Shutter, R::Gain, R::WhiteBalanceMode, R::ColorTemperature};

  const std::vector<std::pair<K, std::vector<R>>> cases{
      {K::ObsbotTail2, tail2}, {K::GenericVisca, common}, {K::ObsbotTailAir, common}, {K::KatoVision, kato}};
  for (const auto& [kind, full] : cases) {
    EXPECT_EQ(visca_poll_readings(kind, false), full) << static_cast<int>(kind);
    EXPECT_EQ(visca_poll_readings(kind, true), partial) << static_cast<int>(kind);
  }
  // Checks the expected lists themselves, so that an edit to `common` cannot silently change all
  // four cases together.
  EXPECT_EQ(tail2.size(), 26u);
  EXPECT_EQ(kato.size(), 22u);
}

// One pass on a channel whose link is already up (index 2, Tail 2 configuration).
// The camera answers every inquiry unless a test says otherwise: a wide
// exchange limit, so that a busy machine cannot make an answer look missed.
class ViscaPass : public ::testing::Test, public test::ViscaChannel {
 protected:
  // Uses ViscaChannel's channel index 2 and a 2s exchange limit, and sets an answer for every
  // inquiry before any test sends one.
  ViscaPass() : ViscaChannel(test::scaled_timing(), {.exchange = 2s}) { answer_every_inquiry(camera); }

  // Runs one poll pass to its end. The result is false when the pass ends the session, as
  // TheFortyFifthUnansweredInquiry... shows.
  bool pass(bool partial) { return run(poll_visca_readings(runtime(), partial)); }

  // Sets poll_hold_until through run, so that the write happens on the strand where the poll reads
  // it.
  void hold_polling_for(std::chrono::steady_clock::duration duration) {
    run([](std::shared_ptr<ChannelRuntime> runtime, std::chrono::steady_clock::duration d) -> boost::asio::awaitable<void> {
      runtime->poll_hold_until = std::chrono::steady_clock::now() + d;
      co_return;
    }(runtime(), duration));
  }
};

// With Shutter marked unsupported, the partial pass sends its other four inquiries in their usual
// order and skips Shutter's slot.
TEST_F(ViscaPass, LeavesOutUnsupportedReadings) {
  on_strand([](ChannelRuntime& runtime) { mark_reading_unsupported(runtime, R::Shutter); });
  EXPECT_TRUE(pass(true));
  EXPECT_EQ(camera.packets(), inquiries_of({R::ExposureMode, R::Gain, R::WhiteBalanceMode, R::ColorTemperature}));
}

// Each of the three conditions makes a full pass return true without sending anything. The empty
// packet list at the end covers all three passes.
TEST_F(ViscaPass, StepsAsideForAConvergenceAStepOrAHold) {
  write_field(&ChannelRuntime::converging_shutter, true);
  EXPECT_TRUE(pass(false));
  write_field(&ChannelRuntime::converging_shutter, false);
  write_field(&ChannelRuntime::iso_stepping, true);
  EXPECT_TRUE(pass(false));
  write_field(&ChannelRuntime::iso_stepping, false);
  hold_polling_for(500ms);
  EXPECT_TRUE(run(is_polling_held(runtime())));
  EXPECT_TRUE(pass(false));
  EXPECT_TRUE(camera.packets().empty());
}

// With 44 already counted and a silent camera, the first inquiry of the pass becomes the 45th
// unanswered one. The pass then returns false after exactly one packet, instead of going on
// through the list.
TEST_F(ViscaPass, TheFortyFifthUnansweredInquiryEndsThePassAtOnce) {
  write_field(&ChannelRuntime::unanswered_inquiries, 44);
  camera.answer_rest(ViscaCamera::Answer::silent());
  EXPECT_FALSE(pass(false));
  EXPECT_EQ(camera.packets().size(), 1u);
}

// Runs the same check over raw UDP and raw TCP with KatoVision, which has 22 full and 5 partial
// readings. Neither carrier sends a reset, and neither ends up with an OSC link.
TEST(ViscaSession, RawCarriersProbeGoOnlineAndPollFullThenPartialPasses) {
  for (const auto transport : {desk::ViscaTransport::RawUDP, desk::ViscaTransport::RawTCP}) {
    ViscaCamera camera(transport == desk::ViscaTransport::RawUDP ? ViscaCamera::Transport::RawUdp
                                                                 : ViscaCamera::Transport::RawTcp);
    answer_every_inquiry(camera);
    // The camera answers everything: a wide exchange limit, so that a busy
    // machine cannot make the probe look unanswered and send it again.
    ChannelTiming timing = session_timing();
    // The camera answers everything, so a wide exchange limit keeps a slow answer from being
    // counted as missed.
    timing.visca.link.exchange = 2s;
    ChannelFixture channel(visca_channel(desk::ProtocolKind::KatoVision, transport, camera.port()), 3, timing);
    channel.run(connect_channel_session(channel.runtime()));
    const auto full = inquiries_of(visca_poll_readings(desk::ProtocolKind::KatoVision, false));
    const auto partial = inquiries_of(visca_poll_readings(desk::ProtocolKind::KatoVision, true));
    // probe, full pass, seven partial passes, full pass
    const std::size_t count = 1 + full.size() + 7 * partial.size() + full.size();
    // The wait must finish before the slices below read that many packets.
    ASSERT_TRUE(camera.wait_for_packets(count, 10s));
    EXPECT_TRUE(eventually([&] { return has_published(channel, ChannelStatus::Online); }));
    const auto link = visca_link_of(channel);
    // Passes when the link is null or when it has no OSC link.
    EXPECT_FALSE(link && link->has_osc_link());
    channel.run(disconnect_channel_session(channel.runtime()));

    const auto packets = camera.packets();
    EXPECT_TRUE(std::ranges::none_of(camera.received(), [](const auto& r) { return r.reset; }));
    // The probe is the ExposureMode inquiry, which is why its answer can set exposureAuto.
    EXPECT_EQ(packets.front(), inquiry_bytes(R::ExposureMode));
    EXPECT_EQ(slice(packets, 1, full.size()), full);
    for (std::size_t pass = 0; pass < 7; ++pass)
      EXPECT_EQ(slice(packets, 1 + full.size() + pass * partial.size(), partial.size()), partial) << pass;
    EXPECT_EQ(slice(packets, 1 + full.size() + 7 * partial.size(), full.size()), full);
    EXPECT_FALSE(channel.state().exposureAuto) << "the probe's answer is applied";
    EXPECT_TRUE(channel.state().diagnostics.unsupported.empty());
  }
}

// A Tail 2 configured as RawTCP still reaches a camera that only speaks encapsulated UDP. The
// camera records a reset first and then the probe, and the link reports an OSC link.
TEST(ViscaSession, Tail2SetToRawTcpStillSpeaksViscaOverIpWithTheReset) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  answer_every_inquiry(camera);
  ChannelFixture channel(visca_channel(desk::ProtocolKind::ObsbotTail2, desk::ViscaTransport::RawTCP, camera.port()),
                         0, session_timing());
  channel.run(connect_channel_session(channel.runtime()));
  ASSERT_TRUE(eventually([&] { return has_published(channel, ChannelStatus::Online); }));
  const auto link = visca_link_of(channel);
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->has_osc_link());
  channel.run(disconnect_channel_session(channel.runtime()));
  const auto received = camera.received();
  ASSERT_GE(received.size(), 2u);
  // Compared byte for byte as the camera received it on the wire, before any unwrapping.
  EXPECT_EQ(received[0].wire, hex_bytes("02 00 00 01 00 00 00 00 01"));
  EXPECT_TRUE(received[0].reset);
  EXPECT_EQ(received[1].packet, inquiry_bytes(R::ExposureMode));
}

TEST(ViscaSession, AnUnreachableCameraFailsAndIsRetriedWithDoublingWaits) {
  std::uint16_t port = 0;
  {
    // Binds an acceptor to take a free port and then closes it at the end of this block, so
    // nothing listens on that port when the channel connects.
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    port = acceptor.local_endpoint().port();
  }
  const ChannelTiming timing = session_timing();
  ChannelFixture channel(visca_channel(desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawTCP, port), 1,
                         timing);
  channel.run(connect_channel_session(channel.runtime()));
  const auto attempts = [&] {
    const auto trail = status_trail(channel.published());
    return std::ranges::count(trail, std::string("failed Cannot reach 127.0.0.1"));
  };
  // Four failures are enough to measure the three waits checked below.
  ASSERT_TRUE(eventually([&] { return attempts() >= 4; }));
  channel.run(disconnect_channel_session(channel.runtime()));
  const auto published = channel.published();
  const auto at = channel.published_at();
  const auto trail = status_trail(published);
  EXPECT_EQ(std::vector(trail.begin(), trail.begin() + 5),
            (std::vector<std::string>{"offline", "connecting", "failed Cannot reach 127.0.0.1", "connecting",
                                      "failed Cannot reach 127.0.0.1"}));
  EXPECT_EQ(channel.state().lastError, "Cannot reach 127.0.0.1");
  // Each failure is followed by the next attempt no sooner than its wait:
  // the first, then doubled, then doubled again up to the longest.
  std::vector<std::chrono::steady_clock::duration> waits;
  // Measures each wait from a Failed publication to the Connecting publication that directly
  // follows it.
  for (std::size_t i = 1; i < published.size(); ++i)
    if (published[i].status == ChannelStatus::Connecting && published[i - 1].status == ChannelStatus::Failed)
      waits.push_back(at[i] - at[i - 1]);
  ASSERT_GE(waits.size(), 3u);
  // Only lower bounds are checked: the first wait against first_reconnect_delay, each later one
  // against next_reconnect_delay applied to the previous expected value.
  auto expected = timing.first_reconnect_delay;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_GE(waits[i], expected) << i;
    expected = next_reconnect_delay(expected, timing);
  }
}

TEST(ViscaSession, AProbeThatIsNotACompletionFailsTheAttempt) {
  // An error reply with code 0x02 and no reply at all. The expected status text is the one
  // format_visca_error gives for the matching ViscaError, and a default ViscaError stands for
  // silence.
  const std::vector<std::pair<ViscaCamera::Answer, std::string>> cases{
      {ViscaCamera::Answer::error(0x02), transport::format_visca_error(transport::ViscaError{
                                             .kind = transport::ViscaError::Kind::Camera, .code = 0x02})},
      {ViscaCamera::Answer::silent(), transport::format_visca_error(transport::ViscaError{})},
  };
  for (const auto& [answer, text] : cases) {
    ViscaCamera camera(ViscaCamera::Transport::RawUdp);
    camera.answer_rest(answer);
    ChannelFixture channel(visca_channel(desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP,
                                         camera.port()),
                           2, session_timing());
    channel.run(connect_channel_session(channel.runtime()));
    // The status detail must equal that formatted text, and the session must never have published
    // Online.
    ASSERT_TRUE(eventually([&] { return has_published(channel, ChannelStatus::Failed, text); })) << text;
    channel.run(disconnect_channel_session(channel.runtime()));
    EXPECT_FALSE(has_published(channel, ChannelStatus::Online)) << text;
  }
}

TEST(ViscaSession, ASilentCameraEndsTheSessionAndMarksNothingUnsupportedForItsSilence) {
  ViscaCamera camera(ViscaCamera::Transport::RawUdp);
  answer_every_inquiry(camera);
  // Iris gets no answer while every other inquiry is answered, which sets up the unsupported check
  // below.
  camera.ignore_inquiry(inquiry_bytes(R::Iris), true);
  const ChannelTiming timing = session_timing();
  ChannelFixture channel(visca_channel(desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP,
                                       camera.port()),
                         4, timing);
  channel.run(connect_channel_session(channel.runtime()));
  // The camera answers everything but Iris: after three full passes Iris is
  // left out.
  ASSERT_TRUE(eventually([&] { return channel.state().diagnostics.unsupported == std::vector<std::string>{"Iris"}; },
                         10s));
  // Sets recording seconds and a card on the strand, so that the state published at the loss can
  // show them cleared.
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->state.recordSeconds = 12;
    runtime->state.card = CardStatus{};
    co_return;
  }(channel.runtime()));

  // Switched off: 45 unanswered inquiries end the session.
  camera.answer_rest(ViscaCamera::Answer::silent());
  // Returns the index of the first Failed state with the detail "No reply", or states.size() when
  // there is none.
  const auto lost_at = [](const std::vector<ChannelState>& states) {
    return static_cast<std::size_t>(std::ranges::find_if(states, [](const ChannelState& s) {
                                      return s.status == ChannelStatus::Failed && s.statusDetail == "No reply";
                                    }) - states.begin());
  };
  ASSERT_TRUE(eventually([&] {
    const auto published = channel.published();
    // Holds only once the loss was found and at least one state was published after it, so that
    // published[lost + 1] below exists.
    return lost_at(published) + 1 < published.size();
  }, 10s));
  const auto published = channel.published();
  const auto at = channel.published_at();
  const auto lost = lost_at(published);
  EXPECT_EQ(published[lost].recordSeconds, 0u);
  EXPECT_FALSE(published[lost].card.has_value());
  // The loss keeps Iris as the only unsupported reading: the silence that ended the session adds
  // none.
  EXPECT_EQ(published[lost].diagnostics.unsupported, std::vector<std::string>{"Iris"}) << "nothing for the silence";
  ASSERT_EQ(published[lost + 1].status, ChannelStatus::Connecting);
  // The next attempt is published no sooner than the first reconnect delay after the loss.
  EXPECT_GE(at[lost + 1] - at[lost], timing.first_reconnect_delay);

  // Back on, and answering Iris too: the new session asks for every reading
  // again, and none stays unsupported.
  camera.ignore_inquiry(inquiry_bytes(R::Iris), false);
  // Counts the packets sent before the camera comes back, so that the Iris search below looks only
  // at the new session's packets.
  const auto asked_before = camera.packets().size();
  camera.answer_rest(ViscaCamera::Answer::normal());
  ASSERT_TRUE(eventually([&] {
    const auto trail = status_trail(channel.published());
    // A second "online" means the reconnect succeeded.
    return std::ranges::count(trail, std::string("online")) >= 2;
  }, 10s));
  EXPECT_TRUE(channel.state().diagnostics.unsupported.empty());
  ASSERT_TRUE(eventually([&] {
    const auto packets = camera.packets();
    return std::ranges::count(packets.begin() + static_cast<std::ptrdiff_t>(asked_before), packets.end(),
                              inquiry_bytes(R::Iris)) >= 1;
  }));
  channel.run(disconnect_channel_session(channel.runtime()));
}

TEST(ViscaSession, TheRegularPollOfASlotStartsItsStaggerAfterTheFirstPass) {
  ViscaCamera camera(ViscaCamera::Transport::RawUdp);
  answer_every_inquiry(camera);
  ChannelTiming timing = session_timing();
  // A 40ms stagger for slot 7 gives 7 * 40ms = 280ms on top of the 30ms poll, 310ms in all, which
  // is easy to tell apart from the poll alone.
  timing.visca.slot_stagger = 40ms;
  ChannelFixture channel(visca_channel(desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP,
                                       camera.port()),
                         7, timing);
  channel.run(connect_channel_session(channel.runtime()));
  // Probe, one full GenericVisca pass (21) and the first partial pass (5).
  ASSERT_TRUE(camera.wait_for_packets(1 + 21 + 5, 10s));
  channel.run(disconnect_channel_session(channel.runtime()));
  const auto published = channel.published();
  const auto at = channel.published_at();
  const auto online = static_cast<std::size_t>(
      std::ranges::find_if(published, [](const ChannelState& s) { return s.status == ChannelStatus::Online; }) -
      published.begin());
  // online, then the state after the first pass, then after the first regular one
  ASSERT_GT(published.size(), online + 2);
  // The first regular pass comes at least poll + 7 * slot_stagger after the first pass's
  // publication, so the stagger is counted from the first pass and not from going online.
  EXPECT_GE(at[online + 2] - at[online + 1], timing.visca.poll + 7 * timing.visca.slot_stagger);
}

}  // namespace
}  // namespace tavrin::channel
