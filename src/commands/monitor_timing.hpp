// The waits and clocks of the two camera feature monitors; tests run them on
// a scaled clock.
#pragma once
#include "core/timeout.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>

namespace tavrin::commands {

using MonitorClock = std::chrono::steady_clock;

// What a monitor reads the time from and how it waits.
struct MonitorTime {
  std::function<MonitorClock::time_point()> now = [] { return MonitorClock::now(); };
  std::function<boost::asio::awaitable<void>(MonitorClock::duration)> sleep = core::sleep_for;
};

struct StreamAudioMonitorTiming {
  MonitorClock::duration pause = std::chrono::seconds(2);  // after each pass
  MonitorTime time;
};

struct LinkMonitorTiming {
  MonitorClock::duration pause = std::chrono::seconds(5);        // after each pass
  MonitorClock::duration due_after = std::chrono::seconds(120);  // since a channel's last measurement
  MonitorClock::duration retry_after = std::chrono::seconds(30);  // since a failed measurement
  MonitorTime time;
};

}  // namespace tavrin::commands
