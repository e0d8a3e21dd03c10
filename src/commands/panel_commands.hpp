// The panel lock and the channel selection, shared by the page's commands and
// the remote inputs.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <cstdint>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Stores the lock; on locking an unlocked panel stops the selected channel's
// drives; emits "locked" with it (on every call) and queues the desk notice.
boost::asio::awaitable<void> set_panel_locked(app::AppState& state, bool locked);

// Makes `index` (0..7) the selected channel and stops the drives of the one
// selected before, if another; then selects its slot in the NDI engine, emits
// "selected" with it and queues the desk notice (on every call).
boost::asio::awaitable<void> select_channel(app::AppState& state, std::uint64_t index);

}  // namespace tavrin::commands
