// The tasks the shared state owns beside the application's task group: the
// tally source, the control port's accept loop, and each channel's session
// with the tasks it started. The exit handling ends them before the runtime
// stops, so that none is cut off in the middle of a wait with its sockets
// still open.
#pragma once
#include <chrono>
#include <memory>

namespace tavrin::core {
class Runtime;
}

namespace tavrin::app {

struct AppState;

// Stops the tally source and the control port's listener and disconnects
// every channel, waiting up to `limit` for all of it. Called from a thread
// that is not one of the runtime's.
void end_state_tasks(core::Runtime& runtime, std::shared_ptr<AppState> state,
                     std::chrono::steady_clock::duration limit);

}  // namespace tavrin::app
