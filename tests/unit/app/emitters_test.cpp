/*
 * Checks the callbacks that the emitter factories build. Each callback sends a named event with a
 * JSON text to the shell's windows, or pushes an update notice onto the control server's notice
 * queue, or does both. The fixture pairs a test app, whose recording shell keeps every emitted
 * event, with a fresh control server state. drain empties that state's queue so each test can
 * compare the notices in order. The tests pin down the exact text of each event and show that a
 * failed emit and a closed queue do not stop each other. They also show how long the MIDI sink and
 * the channel lister hold what they were built from.
 */
#include "app/emitters.hpp"

#include "app/app_state.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "support/run_async.hpp"
#include "support/test_app.hpp"

#include <gtest/gtest.h>

namespace tavrin::app {
namespace {

using control::AllChannelsChanged;
using control::ChannelChanged;
using control::DeskChanged;
using control::UpdateNotice;

// Pops until try_pop yields nothing, so the vector holds every notice queued so far, in queue
// order; it does not wait for later ones.
std::vector<UpdateNotice> drain(control::ControlServerState& server) {
  std::vector<UpdateNotice> out;
  while (auto notice = server.notices->try_pop()) out.push_back(*notice);
  return out;
}

class Emitters : public ::testing::Test {
 protected:
  test::TestApp app_;
  // This refers to the same shell that the factories receive through app_.shell, so its recorded
  // events show what the emitters sent; app_ is declared first, so it exists when this is bound.
  test::RecordingShell& shell_ = *app_.shell;
  // Each test gets its own server state; the factories take it as a shared pointer and so push
  // into the same notice queue that drain reads.
  std::shared_ptr<control::ControlServerState> server_ = std::make_shared<control::ControlServerState>();
};

TEST_F(Emitters, ChannelStateGoesToEveryWindowThenQueuesTheChannel) {
  auto emitter = make_channel_state_emitter(app_.shell, server_);
  channel::ChannelState state;
  state.statusDetail = "x";
  // Index 3 goes into both the event's index field and the ChannelChanged notice.
  emitter(3, state);
  const auto events = shell_.events_named("channel-state");
  ASSERT_EQ(events.size(), 1u);
  // The state is embedded exactly as serialize_channel_state writes it, wrapped in an object with
  // its index.
  EXPECT_EQ(events[0].text, "{\"index\":3,\"state\":" + channel::serialize_channel_state(state) + "}");
  EXPECT_EQ(drain(*server_), std::vector<UpdateNotice>{ChannelChanged{3}});
}

TEST_F(Emitters, NoticeIsQueuedEvenWhenTheEmitFails) {
  // Every emit through the shell now fails; the notices must still arrive, in call order, one per
  // callback.
  shell_.fail_emits(true);
  make_channel_state_emitter(app_.shell, server_)(5, channel::ChannelState{});
  make_tally_emitter(app_.shell, server_)(tally::TallySnapshot{"Off", {}, {}});
  EXPECT_EQ(drain(*server_), (std::vector<UpdateNotice>{ChannelChanged{5}, AllChannelsChanged{}}));
}

TEST_F(Emitters, EventsStillGoOutOnceTheNoticeQueueIsClosed) {
  // With the queue closed first, pushes have nowhere to go, yet the window events must still be
  // sent.
  server_->notices->close();
  make_channel_state_emitter(app_.shell, server_)(1, channel::ChannelState{});
  make_tally_emitter(app_.shell, server_)(tally::TallySnapshot{"Off", {}, {}});
  EXPECT_EQ(shell_.events_named("channel-state").size(), 1u);
  EXPECT_EQ(shell_.events_named("tally").size(), 1u);
}

TEST_F(Emitters, TallyQueuesAllChannelsNotTheDesk) {
  make_tally_emitter(app_.shell, server_)(
      tally::TallySnapshot{"Connected", {{"2", tally::TallyState::Program}}, {"Relvo"}});
  const auto events = shell_.events_named("tally");
  ASSERT_EQ(events.size(), 1u);
  // TallyState::Program is written as "program", and the three fields keep this order in the text.
  EXPECT_EQ(events[0].text, R"({"status":"Connected","states":{"2":"program"},"discoveredRelvo":["Relvo"]})");
  EXPECT_EQ(drain(*server_), std::vector<UpdateNotice>{AllChannelsChanged{}});
}

TEST_F(Emitters, RecordingStoppedCarriesTheBareIndex) {
  // The index is the whole event text, with no JSON object around it.
  make_recording_stopped_notifier(app_.shell)(3);
  const auto events = shell_.events_named("recording-stopped-unexpectedly");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "3");
}

TEST_F(Emitters, MidiStatusAndLearned) {
  // A negative learningFor passes through unchanged, and an absent lastReceived is written as
  // null.
  make_midi_status_emitter(app_.shell)(midi::MidiStatus{{"X-Touch"}, -3, std::nullopt});
  // Slots may also be negative; the binding kind is written in camel case, and channel and number
  // as plain integers.
  make_midi_learned_emitter(app_.shell)(-7, desk::MidiBinding{desk::MidiBindingKind::ControlChange, 15, 74});
  make_midi_learned_emitter(app_.shell)(4, desk::MidiBinding{desk::MidiBindingKind::Note, 0, 60});
  const auto status = shell_.events_named("midi-status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].text, R"({"sources":["X-Touch"],"learningFor":-3,"lastReceived":null})");
  const auto learned = shell_.events_named("midi-learned");
  ASSERT_EQ(learned.size(), 2u);
  EXPECT_EQ(learned[0].text, R"({"slot":-7,"binding":{"kind":"controlChange","channel":15,"number":74}})");
  EXPECT_EQ(learned[1].text, R"({"slot":4,"binding":{"kind":"note","channel":0,"number":60}})");
}

TEST_F(Emitters, DeskNoticeQueuesWithoutAnEvent) {
  // This factory takes only the server, so it can queue DeskChanged but has no shell to emit
  // through.
  make_desk_notice(server_)();
  EXPECT_EQ(drain(*server_), std::vector<UpdateNotice>{DeskChanged{}});
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(Emitters, MidiMessagesQueueUntilTheLastSinkGoes) {
  auto queue = std::make_shared<MidiQueue>();
  // The sink holds a share of the queue and its copy shares that hold; the queue closes only when
  // the last copy is dropped.
  auto sink = make_midi_message_sink(queue);
  auto copy = sink;
  sink(midi::MidiMessage{0, 1, 60, false, 100});
  // Dropping one of the two copies leaves the queue open, so the second message still goes in.
  sink = nullptr;
  copy(midi::MidiMessage{1, 2, 7, true, 0});
  EXPECT_FALSE(queue->closed());
  copy = nullptr;
  // Closing keeps what was queued: both messages pop out in send order before the queue reports
  // empty.
  EXPECT_TRUE(queue->closed());
  EXPECT_EQ(queue->try_pop(), (midi::MidiMessage{0, 1, 60, false, 100}));
  EXPECT_EQ(queue->try_pop(), (midi::MidiMessage{1, 2, 7, true, 0}));
  EXPECT_EQ(queue->try_pop(), std::nullopt);
}

TEST_F(Emitters, ChannelSourcesComeFromTheDeskUntilTheStateIsGone) {
  desk::Desk desk = desk::desk_default();
  // Only channel 1 changes, so its entry shows that the lister reads each desk channel's host,
  // source and enabled flag.
  desk.channels[1].host = "10.0.0.2";
  desk.channels[1].ndiSource = "CAM (2)";
  desk.channels[1].isEnabled = true;
  auto state = std::make_shared<AppState>(AppState::Inputs{.app_handle = app_.handle(), .desk = desk});
  // The lister is built from the AppState pointer; the check after reset shows it does not keep
  // that state alive.
  auto lister = make_channel_source_lister(state);

  const auto entries = test::run_async(app_.runtime.executor(), lister());
  // There is one entry per desk channel, eight for the default desk, and untouched channels give
  // an empty host, an empty source and false.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0], (ndi::ChannelSourceEntry{"", "", false}));
  EXPECT_EQ(entries[1], (ndi::ChannelSourceEntry{"10.0.0.2", "CAM (2)", true}));

  // Once the only shared owner here lets go, the lister yields an empty list.
  state.reset();
  EXPECT_TRUE(test::run_async(app_.runtime.executor(), lister()).empty());
}

TEST_F(Emitters, IndexEventIsABareNumber) {
  // Unlike the factories, this takes the shell itself and sends the number alone as the text.
  emit_index_event(shell_, "selected", 7);
  ASSERT_EQ(shell_.events_named("selected").size(), 1u);
  EXPECT_EQ(shell_.events_named("selected")[0].text, "7");
}

}  // namespace
}  // namespace tavrin::app
