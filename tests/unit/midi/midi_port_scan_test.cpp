/*
 * Checks the port scan that opens MIDI ports and publishes their names, and the watcher thread
 * that repeats it. The fixture records only the sources list of each published status.
 * scan_midi_ports compares the fake's ports with those already open, opens new ones, closes ones
 * that are gone, and publishes only when the list changes. start_midi_input scans once on the
 * caller, then MidiWatcher repeats the scan until stop_midi_input.
 */
#include "midi/midi_port_scan.hpp"
#include "midi/midi_watcher.hpp"
#include "support/eventually.hpp"
#include "support/fake_midi_ports.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tavrin::midi {
namespace {

using Sources = std::vector<std::string>;

class MidiPortScan : public ::testing::Test {
 protected:
  // The sources of every published status, in order.
  std::vector<Sources> published() {
    std::lock_guard lock(mutex_);
    return published_;
  }

  std::mutex mutex_;
  std::vector<Sources> published_;
  std::shared_ptr<test::FakeMidiPorts> ports_ = std::make_shared<test::FakeMidiPorts>();
  std::shared_ptr<MidiInputState> state_ = std::make_shared<MidiInputState>(
      [](MidiMessage) {}, [](std::int32_t, desk::MidiBinding) {},
      [this](MidiStatus status) {
        std::lock_guard lock(mutex_);
        published_.push_back(status.sources);
      },
      ports_);
};

TEST_F(MidiPortScan, NamesKeysAndTheFirstOfOneKeyWin) {
  // Entries are name then key. The first entry of a key wins, so Other loses usb-1 to X-Touch. The
  // Launch entry with an empty key is opened under its own key but stored under its name, so the
  // later Launch/Launch entry is skipped. An empty name is shown as MIDI Source.
  ports_->set_ports({{"X-Touch", "usb-1"},
                     {"X-Touch", "usb-2"},
                     {"Other", "usb-1"},
                     {"", "usb-3"},
                     {"Launch", ""},
                     {"Launch", "Launch"}});
  scan_midi_ports(state_);
  EXPECT_EQ(ports_->open_ports(), (Sources{"", "usb-1", "usb-2", "usb-3"}));
  // Published sources are the sorted names, with duplicates kept.
  EXPECT_EQ(published(), (std::vector<Sources>{{"Launch", "MIDI Source", "X-Touch", "X-Touch"}}));
  EXPECT_EQ(state_->values.get().ports,
            (std::map<std::string, std::string>{
                {"Launch", "Launch"}, {"usb-1", "X-Touch"}, {"usb-2", "X-Touch"}, {"usb-3", "MIDI Source"}}));
}

TEST_F(MidiPortScan, FollowsPortsAsTheyComeAndGoAndPublishesOnlyChanges) {
  ports_->set_ports({{"A", "a"}, {"B", "b"}});
  // b fails to open, so only A is published.
  ports_->fail_open("b", true);
  scan_midi_ports(state_);
  EXPECT_EQ(published(), (std::vector<Sources>{{"A"}}));

  // Nothing changed: no status, and the open port is not opened again.
  scan_midi_ports(state_);
  EXPECT_EQ(published().size(), 1u);
  // One open so far, for a; b's failed attempt is not counted.
  EXPECT_EQ(ports_->opens(), 1);

  // A port that failed is tried again at every scan.
  ports_->fail_open("b", false);
  scan_midi_ports(state_);
  EXPECT_EQ(published().back(), (Sources{"A", "B"}));

  ports_->set_ports({{"B", "b"}});
  scan_midi_ports(state_);
  EXPECT_EQ(published().back(), (Sources{"B"}));
  EXPECT_EQ(ports_->open_ports(), Sources{"b"});
  // a and b were each opened once, and a was closed when it left the list.
  EXPECT_EQ(ports_->opens(), 2);
}

TEST_F(MidiPortScan, StartScansOnceOnTheCallerAndTheWatcherFollowsUntilStopped) {
  // Polls every 10 ms.
  MidiWatcher watcher(std::chrono::milliseconds(10));
  ports_->set_ports({{"A", "a"}});
  start_midi_input(state_, watcher);
  // The status is published before start returns, without waiting for the watcher.
  EXPECT_EQ(published(), (std::vector<Sources>{{"A"}}));

  ports_->set_ports({{"A", "a"}, {"B", "b"}});
  // test::eventually retries the check, because the change is found on the watcher thread.
  ASSERT_TRUE(test::eventually([&] { return published().back() == Sources{"A", "B"}; }));
  // A second start neither scans nor starts a second thread.
  start_midi_input(state_, watcher);

  // Stopping closes every open port, and a later port change is not followed.
  stop_midi_input(*state_, watcher);
  EXPECT_TRUE(ports_->open_ports().empty());
  const auto count = published().size();
  ports_->set_ports({{"C", "c"}});
  EXPECT_EQ(published().size(), count);
  EXPECT_TRUE(ports_->open_ports().empty());
}

TEST_F(MidiPortScan, WatcherHoldsNoReferenceBetweenScansAndEndsWithTheState) {
  MidiWatcher watcher(std::chrono::milliseconds(5));
  // After state_ is reset, weak expires and the ports close without a stop, so the watcher does
  // not keep the state alive between scans.
  ASSERT_TRUE(watcher.start(state_));
  const std::weak_ptr<MidiInputState> weak = state_;
  ports_->set_ports({{"A", "a"}});
  ASSERT_TRUE(test::eventually([&] { return !ports_->open_ports().empty(); }));
  state_.reset();
  // The last reference may be the watcher's own during a scan; it goes with it.
  ASSERT_TRUE(test::eventually([&] { return weak.expired(); }));
  EXPECT_TRUE(test::eventually([&] { return ports_->open_ports().empty(); }));
  watcher.stop();
}

}  // namespace
}  // namespace tavrin::midi
