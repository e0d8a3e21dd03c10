// The monitor that re-measures every Tail 2's link now and then.
#pragma once
#include "commands/monitor_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Runs until aborted, pass after pass, each followed by the pause: a channel
// without a camera gets no reading and is measured as soon as it has one; a
// camera is measured once `due_after` has passed since its last measurement,
// or `retry_after` since a failed one, and left alone while it records to its
// card or is armed in a running NDI recording. A success publishes the
// reading, a failure none.
boost::asio::awaitable<void> run_link_monitor_task(std::shared_ptr<app::AppState> state, LinkMonitorTiming timing = {});

}  // namespace tavrin::commands
