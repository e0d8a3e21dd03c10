/*
 * Tests that the panel commands "set_locked" and "set_selected" release held pan/tilt drives only
 * when the lock or the selected channel actually changes, and that they still publish their event
 * on every call. Each test marks a channel online first, so the stops sent to it show up as
 * ChannelChanged notices. Axis state is written and read back through the app's locked
 * input_motion record. The queued notices are then tallied against the expected counts.
 */
#include "commands/panel_commands.hpp"

#include "channel/runtime/channel_session.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// The desk's axis record while the pan axis drives right.
app::InputAxisState panning() {
  app::InputAxisState axes;
  axes.pan = 0.5;
  // A non-default drive, so any reset by the command shows up as a difference from this record.
  axes.lastPanTiltDrive = app::PanTiltDrive{"right", 6, 1};
  return axes;
}

// Fixture running a started CommandApp; helpers reach the app state through coroutines run to
// completion by app_.run.
class PanelMotion : public ::testing::Test {
 protected:
  void SetUp() override { app_.start(); }

  // Sets the slot's channel status to Online on its own strand, so stops are actually sent to it.
  void set_online(std::size_t slot) {
    const auto& runtime = app_.state().channels[slot];
    test::run_on_strand(runtime, channel::set_channel_status(runtime, channel::ChannelStatus::Online, ""));
    // Drains the notices this status change queued, so later tallies count only what the commands
    // cause.
    app_.notices();
  }
  // Overwrites the whole axis record while holding the input_motion lock.
  void set_axes(app::InputAxisState axes) {
    app_.run([](app::AppState& s, app::InputAxisState a) -> boost::asio::awaitable<void> {
      *co_await s.input_motion.lock() = a;
    }(app_.state(), axes));
  }
  // Returns a copy of the axis record taken while holding the same lock.
  app::InputAxisState axes() {
    return app_.run([](app::AppState& s) -> boost::asio::awaitable<app::InputAxisState> {
      co_return *co_await s.input_motion.lock();
    }(app_.state()));
  }
  // The update notices queued so far: the desk notices counted, and the
  // channels whose states were published (by the stops sent to them).
  std::pair<std::size_t, std::set<std::size_t>> notices() {
    std::pair<std::size_t, std::set<std::size_t>> out;
    for (const auto& notice : app_.notices()) {
      if (std::holds_alternative<control::DeskChanged>(notice)) ++out.first;
      if (const auto* channel = std::get_if<control::ChannelChanged>(&notice)) out.second.insert(channel->index);
    }
    return out;
  }
  // Collects the text of every shell event with the given name, in emit order.
  std::vector<std::string> payloads(const char* event) {
    std::vector<std::string> out;
    for (const auto& e : app_.shell().events_named(event)) out.push_back(e.text);
    return out;
  }

  test::CommandApp app_;
};

// The first lock resets the axes to a default InputAxisState; locking again and unlocking leave a
// re-armed drive alone.
TEST_F(PanelMotion, LockingAnUnlockedPanelReleasesTheDrivesAndLockedIsSentOnEveryCall) {
  set_online(0);
  set_axes(panning());
  EXPECT_EQ(app_.ok("set_locked", {{"locked", true}}), nullptr);
  EXPECT_EQ(axes(), app::InputAxisState{});
  EXPECT_TRUE(app_.state().panel_locked.load());

  set_axes(panning());  // locking a locked panel stops nothing
  app_.ok("set_locked", {{"locked", true}});
  EXPECT_EQ(axes(), panning());
  app_.ok("set_locked", {{"locked", false}});
  EXPECT_EQ(axes(), panning());
  EXPECT_FALSE(app_.state().panel_locked.load());

  // One "locked" event per call, even when the value did not change.
  EXPECT_EQ(payloads("locked"), (std::vector<std::string>{"true", "true", "false"}));
  // Three calls give three desk notices, and only slot 0 got stops, from the first lock.
  EXPECT_EQ(notices(), (std::pair<std::size_t, std::set<std::size_t>>{3, {0}}));
}

// Slot 5 is online and selected first, so the stop sent when leaving it is visible as a notice for
// slot 5.
TEST_F(PanelMotion, SelectingAnotherChannelReleasesTheDrivesOfTheOneBefore) {
  set_online(5);
  app_.ok("set_selected", {{"index", 5}});
  set_axes(panning());
  app_.ok("set_selected", {{"index", 5}});  // the same channel: nothing stops
  EXPECT_EQ(axes(), panning());
  app_.ok("set_selected", {{"index", 2}});
  // Moving the selection to slot 2 resets the axes and updates both the stored index and the NDI
  // engine's slot.
  EXPECT_EQ(axes(), app::InputAxisState{});
  EXPECT_EQ(app_.state().selected_channel.load(), 2u);
  EXPECT_EQ(app_.state().ndi_engine->selected_slot(), 2);
  EXPECT_EQ(payloads("selected"), (std::vector<std::string>{"5", "5", "2"}));
  // Three desk notices for three calls; slot 2 is not online and was never left, so only slot 5
  // appears.
  EXPECT_EQ(notices(), (std::pair<std::size_t, std::set<std::size_t>>{3, {5}}));
}

}  // namespace
}  // namespace tavrin::commands
