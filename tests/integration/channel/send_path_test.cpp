#include "channel/channel.hpp"
#include "channel/planning/action_executor.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/readings/reading_hold.hpp"
#include "channel/readings/reading_query.hpp"
#include "channel/runtime/state_publication.hpp"
#include "channel/sends/send_path.hpp"
#include "integration/channel/visca_channel.hpp"
#include "transport/visca/visca_commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavrin::channel::test {
namespace {

using transport::ViscaInquiryKind;


// The exact bytes the channel sends for a brightness value, to compare with the recorded packets.
ViscaCamera::Bytes brightness_packet(int value) {
  const auto packet = transport::build_visca_brightness(value);
  return {packet.bytes().begin(), packet.bytes().end()};
}

std::size_t count_of(const std::vector<ViscaCamera::Bytes>& packets, const ViscaCamera::Bytes& packet) {
  return static_cast<std::size_t>(std::count(packets.begin(), packets.end(), packet));
}

TEST(SendPath, OfTenSendsWaitingForTheirTurnOnlyTheFirstAndTheNewestReachTheCamera) {
  ViscaChannel channel;
  // The answer's nibbles 02 and 0A give 0x2A, the 42 awaited after the read-back.
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 02 0A"));
  // The first send is answered 300 ms late, so sends 2 to 10 start while it is out and wait their
  // turn.
  channel.camera.answer_next(ViscaCamera::Answer::late(300ms));
  std::vector<std::future<void>> sends;
  sends.push_back(channel.start(apply_picture_value(channel.runtime(), kBrightnessSetting, 1)));
  ASSERT_TRUE(channel.camera.wait_for_packets(1));
  for (int value = 2; value <= 10; ++value)
    sends.push_back(channel.start(apply_picture_value(channel.runtime(), kBrightnessSetting, value)));
  // Each send ends even when a newer value replaced it in the queue.
  for (auto& send : sends) send.get();

  const auto packets = channel.camera.packets();
  ASSERT_GE(packets.size(), 2u);
  EXPECT_EQ(packets[0], brightness_packet(1));
  // Values 2 to 9 were replaced before their turn and never reached the camera.
  EXPECT_EQ(packets[1], brightness_packet(10));
  // Every send published before its exchange; the state holds the newest value.
  EXPECT_GE(channel.published().size(), 10u);
  EXPECT_EQ(channel.state().brightness, 10);
  EXPECT_EQ(channel.state().lastError, std::nullopt);
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 0u);

  // One read-back, after the last send; its answer is stored and published.
  ASSERT_TRUE(channel.camera.wait_for_packets(3));
  // The single read-back comes after the last send.
  EXPECT_EQ(channel.camera.packets()[2], kBrightnessInquiry);
  ASSERT_TRUE(eventually([&] { return channel.pending_requeries() == 0; }));
  ASSERT_TRUE(eventually([&] { return !channel.published().empty() && channel.published().back().brightness == 42; }));
  // Once the read-back ends, the reading is no longer suppressed, and a hold keeps its fresh
  // value.
  EXPECT_FALSE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Brightness));
  EXPECT_TRUE(channel.reading_control().holds.contains(ViscaInquiryKind::Brightness));
  // The read-backs of the earlier sends were replaced, so no fourth packet comes within 600 ms.
  EXPECT_FALSE(channel.camera.wait_for_packets(4, 600ms)) << "a replaced read-back still ran";
}

// Each exchange is slow, so that the sends spread out: the contrast read-back,
// due between the two brightness sends' own, comes between them too.
TEST(SendPath, AReadBackWaitsForTheLastSendOfItsReadingPastTheEarlierSendsDueTimes) {
  auto timing = scaled_timing();
  // A 2 s read-back delay, so the due times of both brightness sends fall while later exchanges
  // are still running.
  timing.send.requery_after_send = 2s;
  ViscaChannel channel(timing);
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 02 0A"));
  channel.camera.set_inquiry_answer(kContrastInquiry, hex_bytes("00 00 01 05"));
  // The first two exchanges are 300 ms late, which spreads the three sends apart.
  channel.camera.answer_next(ViscaCamera::Answer::late(300ms));
  channel.camera.answer_next(ViscaCamera::Answer::late(300ms));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 1));
  channel.run(apply_picture_value(channel.runtime(), kContrastSetting, 1));
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 2));
  ASSERT_TRUE(channel.camera.wait_for_packets(5));
  const auto packets = channel.camera.packets();
  // Packets 0 to 2 are the sends. Contrast, whose only send came between the two brightness sends,
  // is read back first.
  EXPECT_EQ(packets[3], kContrastInquiry);
  EXPECT_EQ(packets[4], kBrightnessInquiry);
  // The contrast answer's nibbles 01 and 05 give 0x15.
  ASSERT_TRUE(eventually([&] { return channel.state().brightness == 42 && channel.state().contrast == 0x15; }));
}

// A send that comes while the read-back's inquiry is out starts a new one.
TEST(SendPath, ASendDuringTheReadBacksInquiryIsReadBackAgain) {
  ViscaChannel channel;
  channel.camera.set_inquiry_answer(kBrightnessInquiry, hex_bytes("00 00 02 0A"));
  // The send is answered, and the read-back inquiry after it gets no answer, so it is still out
  // when the second send comes.
  channel.camera.answer_next(ViscaCamera::Answer::normal());
  channel.camera.answer_next(ViscaCamera::Answer::silent());
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 1));
  ASSERT_TRUE(channel.camera.wait_for_packets(2));
  EXPECT_EQ(channel.camera.packets()[1], kBrightnessInquiry);
  channel.run(apply_picture_value(channel.runtime(), kBrightnessSetting, 2));
  ASSERT_TRUE(channel.camera.wait_for_packets(4));
  const auto packets = channel.camera.packets();
  EXPECT_EQ(packets[2], brightness_packet(2));
  // The new send is followed by a fresh inquiry, whose answer gives the 42.
  EXPECT_EQ(packets[3], kBrightnessInquiry);
  ASSERT_TRUE(eventually([&] { return channel.state().brightness == 42; }));
}

// Nothing between an action's entry into its channel and its turn in the send
// queue waits, so a stop that arrives while its drive is still on its way to
// the camera cannot overtake it.
TEST(SendPath, ADriveAndAStopEnteringBackToBackReachTheCameraInThatOrder) {
  // Read-backs are off, so only the two drive packets reach the camera.
  ViscaChannel channel(timing_without_read_back());
  // The protocol is switched to GenericVisca through the channel's config edit before any action.
  channel.run(post_config_edit(channel.runtime(), [](desk::ChannelConfig& config) {
    config.protocolKind = desk::ProtocolKind::GenericVisca;
  }));
  // The drive is answered late. A stop that did not queue behind it would arrive first.
  channel.camera.answer_next(ViscaCamera::Answer::late(300ms));
  const Action drive{ActionType::DrivePanTilt, DrivePanTilt{"upLeft", 30, 30}};
  const Action stop{ActionType::DrivePanTilt, DrivePanTilt{"stop", 30, 30}};
  // Both actions enter the channel before either is driven.
  auto driving = enter_channel(channel.runtime(), execute_action(channel.runtime(), drive));
  auto stopping = enter_channel(channel.runtime(), execute_action(channel.runtime(), stop));
  channel.run(std::move(driving));
  channel.run(std::move(stopping));
  const std::vector<ViscaCamera::Bytes> in_order{hex_bytes("81 01 06 01 18 17 01 01 FF"),
                                                 hex_bytes("81 01 06 01 18 17 03 03 FF")};
  EXPECT_EQ(channel.camera.packets(), in_order);
}

TEST(SendPath, AFailedCommandIsRecordedAndTheNextSuccessClearsIt) {
  ViscaChannel channel;
  // The error code maps to the message checked below, and the failure counter goes up.
  channel.camera.answer_next(ViscaCamera::Answer::error(0x41));
  channel.run(send_single_command(transport::build_visca_home(), channel.runtime(), std::nullopt));
  EXPECT_EQ(channel.state().lastError, "Command not executable in this mode");
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 1u);
  channel.run(send_single_command(transport::build_visca_home(), channel.runtime(), std::nullopt));
  EXPECT_EQ(channel.state().lastError, std::nullopt);
  // The success clears lastError, but the failure counter is cumulative and stays at 1.
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 1u);
  // A command that changes no reading is not read back.
  EXPECT_EQ(channel.pending_requeries(), 0u);
}

TEST(SendPath, WithoutALinkASendDoesNothing) {
  // A fixture with an empty config has no camera link.
  ChannelFixture channel({}, 2, scaled_timing());
  // Even with a reading to read back, nothing is sent, counted, published or started, and nothing
  // is suppressed.
  channel.run(send_single_command(transport::build_visca_brightness(5), channel.runtime(), ViscaInquiryKind::Brightness));
  channel.run(send_camera_command_with_reply(channel.runtime(), transport::build_visca_zoom_stop()));
  channel.run(query_camera_reading(channel.runtime(), ViscaInquiryKind::Brightness, false));
  EXPECT_TRUE(channel.published().empty());
  EXPECT_EQ(channel.state(), ChannelState{});
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::send_counts).empty());
  EXPECT_EQ(channel.runtime()->session_tasks->running(), 0u);
  EXPECT_TRUE(channel.read_field(&ChannelRuntime::reading_control).suppressed.empty());
}

TEST(SendPath, AnUnsupportedReadingIsStillSentButNeitherSuppressedNorReadBack) {
  ViscaChannel channel;
  // mark_reading_unsupported runs on the channel's strand, where the runtime is kept.
  channel.on_strand([](ChannelRuntime& runtime) { mark_reading_unsupported(runtime, ViscaInquiryKind::Gain); });
  std::vector<transport::ViscaPacket> packets{transport::build_visca_direct(0x4C, 3)};
  // The packet is still sent. Because Gain is unsupported, the send neither suppresses it nor
  // schedules its read-back.
  channel.run(send_camera_command(channel.runtime(), packets, ViscaInquiryKind::Gain));
  EXPECT_EQ(channel.camera.packets().size(), 1u);
  EXPECT_FALSE(channel.reading_control().suppressed.contains(ViscaInquiryKind::Gain));
  EXPECT_EQ(channel.pending_requeries(), 0u);
}

TEST(SendPath, ASequenceStopsAtItsFirstFailure) {
  ViscaChannel channel;
  // The first packet succeeds and the second is refused, so the third is never sent.
  channel.camera.answer_next(ViscaCamera::Answer::normal());
  channel.camera.answer_next(ViscaCamera::Answer::error(0x02));
  std::vector<transport::ViscaPacket> packets{transport::build_visca_red_gain(1), transport::build_visca_blue_gain(2),
                                              transport::build_visca_home()};
  channel.run(send_camera_command(channel.runtime(), packets, std::nullopt));
  EXPECT_EQ(channel.camera.packets().size(), 2u);
  EXPECT_EQ(channel.state().diagnostics.requestsFailed, 1u);
  EXPECT_TRUE(channel.state().lastError.has_value());
}

TEST(SendPath, AStopIsSentAgainWhileTheCameraDoesNotAnswer) {
  struct Case {
    const char* name;
    int silent_attempts;
    std::size_t packets_sent;
    std::optional<std::string> last_error;
    std::uint64_t failed;
  };
  // The first value is the number of silent answers before the camera replies. A stop is sent at
  // most four times: after four silent attempts, the failure is recorded once.
  const Case cases[] = {
      {"answered at once", 0, 1, std::nullopt, 0},
      {"answered at the third attempt", 2, 3, std::nullopt, 0},
      {"never answered", 4, 4, "No reply from camera", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each silent attempt waits out the 500 ms exchange limit.
    ViscaChannel channel(scaled_timing(), {.exchange = 500ms});
    for (int i = 0; i < c.silent_attempts; ++i) channel.camera.answer_next(ViscaCamera::Answer::silent());
    // Answers past the queued four are silent too, so the count of four packets shows the cap, not
    // an answer.
    if (c.silent_attempts == 4) channel.camera.answer_rest(ViscaCamera::Answer::silent());
    channel.run(send_camera_command_with_reply(channel.runtime(), transport::build_visca_zoom_stop()));
    const auto packets = channel.camera.packets();
    EXPECT_EQ(packets.size(), c.packets_sent);
    // Every packet is the same zoom stop, resent unchanged.
    EXPECT_EQ(count_of(packets, hex_bytes("81 01 04 07 00 FF")), c.packets_sent);
    EXPECT_EQ(channel.state().lastError, c.last_error);
    EXPECT_EQ(channel.state().diagnostics.requestsFailed, c.failed);
    // The retries publish only once.
    EXPECT_EQ(channel.published().size(), 1u);
  }
}

TEST(SendPath, AStopRefusedByTheCameraIsNotSentAgain) {
  ViscaChannel channel;
  channel.camera.answer_next(ViscaCamera::Answer::error(0x41));
  channel.run(send_camera_command_with_reply(channel.runtime(), transport::build_visca_zoom_stop()));
  // A camera error is an answer, so the stop is not sent again.
  EXPECT_EQ(channel.camera.packets().size(), 1u);
  EXPECT_EQ(channel.state().lastError, "Command not executable in this mode");
}

// Runs one inquiry of `reading` with the camera's next answer.
ChannelState inquire(ViscaChannel& channel, ViscaInquiryKind reading, ViscaCamera::Answer answer) {
  channel.camera.answer_next(std::move(answer));
  channel.run(query_camera_reading(channel.runtime(), reading, false));
  return channel.state();
}

TEST(ReadingQuery, AnAnswerCountsAndShowsItsDataBytes) {
  ViscaChannel channel;
  // A count of earlier unanswered inquiries, which an answer resets to 0.
  channel.write_field(&ChannelRuntime::unanswered_inquiries, 7);
  const auto state = inquire(channel, ViscaInquiryKind::Brightness,
                             ViscaCamera::Answer::exact({{hex_bytes("90 50 0A 0B FF")}}));
  EXPECT_EQ(channel.camera.packets().at(0), kBrightnessInquiry);
  // Only the data bytes between the header and the terminator are shown. Their nibbles 0A and 0B
  // give 0xAB.
  EXPECT_EQ(state.diagnostics.lastReplyHex, "0A 0B");
  EXPECT_EQ(state.diagnostics.repliesReceived, 1u);
  EXPECT_GT(state.diagnostics.roundTripMs, 0.0);
  EXPECT_GT(state.diagnostics.lastReplyAt.value_or(0), 1'600'000'000'000u);
  EXPECT_EQ(state.brightness, 0xAB);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::unanswered_inquiries), 0u);
  // A query alone updates the state without publishing it.
  EXPECT_TRUE(channel.published().empty());
}

TEST(ReadingQuery, ASyntaxErrorMarksTheReadingUnsupportedAndNothingElse) {
  ViscaChannel channel;
  // The earlier error is set on the strand, so the test can show a syntax error leaves it alone.
  channel.on_strand([](ChannelRuntime& runtime) { record_command_result(runtime, "earlier"); });
  // A syntax error on Hue lists it as unsupported and counts one failure, while lastError keeps
  // "earlier".
  const auto state = inquire(channel, ViscaInquiryKind::Hue, ViscaCamera::Answer::error(0x02));
  EXPECT_EQ(state.diagnostics.unsupported, std::vector<std::string>{"Hue"});
  EXPECT_EQ(state.lastError, "earlier");
  EXPECT_EQ(state.diagnostics.requestsFailed, 1u);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::unanswered_inquiries), 0u);
}

TEST(ReadingQuery, FailedInquiriesAreCountedAndAReadingThatAnAnsweringCameraIgnoresBecomesUnsupported) {
  // Each silent inquiry waits out the exchange limit; it is wide enough that a
  // busy machine cannot make an answered one look missed.
  ViscaChannel channel(scaled_timing(), {.exchange = 500ms});
  // A camera that answers nothing is away, not ignoring Iris: one strike.
  for (int i = 0; i < 3; ++i) inquire(channel, ViscaInquiryKind::Iris, ViscaCamera::Answer::silent());
  // Three silent Iris inquiries give three failures and three unanswered. Because nothing else was
  // answered meanwhile, Iris is not marked unsupported.
  auto state = channel.state();
  EXPECT_TRUE(state.diagnostics.unsupported.empty());
  EXPECT_EQ(state.diagnostics.requestsFailed, 3u);
  EXPECT_EQ(state.lastError, "No reply from camera");
  EXPECT_EQ(channel.read_field(&ChannelRuntime::unanswered_inquiries), 3u);

  // It answers Brightness between two missed answers of Iris: two strikes
  // more, and Iris is unsupported.
  const auto brightness = ViscaCamera::Answer::exact({{hex_bytes("90 50 0A 0B FF")}});
  // An answered Brightness shows the camera is there. The Iris misses around it then count toward
  // marking Iris unsupported.
  inquire(channel, ViscaInquiryKind::Brightness, brightness);
  inquire(channel, ViscaInquiryKind::Iris, ViscaCamera::Answer::silent());
  state = inquire(channel, ViscaInquiryKind::Brightness, brightness);
  EXPECT_TRUE(state.diagnostics.unsupported.empty());
  state = inquire(channel, ViscaInquiryKind::Iris, ViscaCamera::Answer::silent());
  EXPECT_EQ(state.diagnostics.unsupported, std::vector<std::string>{"Iris"});
  // The failure trace is three, then the Iris miss at four, then the Iris miss at five.
  EXPECT_EQ(state.diagnostics.requestsFailed, 5u);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::unanswered_inquiries), 1u);

  // An answer in between starts the reading's count again; a camera error and
  // an answer that is not a completion count as failures but never as missed.
  inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::silent());
  inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::silent());
  // The inquiry answer for the ZoomPosition inquiry packet, used by the normal answer below.
  channel.camera.set_inquiry_answer(hex_bytes("81 09 04 47 FF"), hex_bytes("00 00 01 00"));
  inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::normal());
  inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::silent());
  inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::error(0x41));
  // The reply "90 30 FF" is not a completion, so lastError becomes "Malformed reply".
  state = inquire(channel, ViscaInquiryKind::ZoomPosition, ViscaCamera::Answer::exact({{hex_bytes("90 30 FF")}}));
  EXPECT_EQ(state.diagnostics.unsupported, std::vector<std::string>{"Iris"});
  EXPECT_EQ(state.lastError, "Malformed reply");
  EXPECT_EQ(state.diagnostics.requestsFailed, 10u);
  EXPECT_EQ(channel.read_field(&ChannelRuntime::unanswered_inquiries), 3u);

  // A new session asks again for what missed answers made unsupported; what
  // the camera called unknown stays off the list.
  inquire(channel, ViscaInquiryKind::Hue, ViscaCamera::Answer::error(0x02));
  // Forgetting the no-reply marks drops Iris, which missed answers marked. Hue, which the camera
  // called unknown, stays.
  channel.run(forget_no_reply_marks(channel.runtime()));
  EXPECT_EQ(channel.state().diagnostics.unsupported, std::vector<std::string>{"Hue"});
}

}  // namespace
}  // namespace tavrin::channel::test
