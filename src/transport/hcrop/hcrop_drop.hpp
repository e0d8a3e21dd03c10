// The steps of dropping a camcorder session that need no wait, for callers
// that hold the lock of what they drop (or cannot wait: a clean-up that runs
// as an open or a write unwinds).
#pragma once
#include <optional>
#include <vector>

#include "core/task_handle.hpp"
#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::transport {

// Aborts the session's tasks (the reader, telemetry, keep-alive) and forgets them.
void abort_session_tasks(std::vector<core::TaskHandle>& tasks);

// Shuts the connection's socket, which also ends the reader that shares it,
// and forgets the connection; nothing when there is none.
void shut_connection(std::optional<HcropConnection>& connection);

}  // namespace tavrin::transport
