// Putting a whole new desk in place: the channel runtimes, the desk itself,
// desk.json and the control port's clients.
#pragma once
#include "core/async_mutex.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>

namespace tavrin::app {

struct AppState;

// True when going from `before` to `after` needs the channel's session
// restarted: the host (white space at its ends aside), port, enabled flag,
// protocol or VISCA transport differ. Any other change, a camcorder's user
// name or password among them, leaves a running session alone; the session
// reads the configuration anew each time it opens.
bool connection_changed(const desk::ChannelConfig& before, const desk::ChannelConfig& after);

// Normalises `desk`, then, slot by slot, gives each channel runtime its new
// configuration and restarts it (stops it, and starts it again when it is
// enabled with a host): every channel with `full_reconnect`, otherwise only
// those whose connection changed. Then stores the desk, saves desk.json and
// tells the control port that all channels and the desk changed. Returns the
// normalised desk. The caller holds `state.desk_apply` (`held`) from the
// moment it copied the desk it builds on.
boost::asio::awaitable<desk::Desk> apply_desk_to_channels(AppState& state, desk::Desk desk, bool full_reconnect,
                                                    const core::AsyncMutex::Guard& held);

// Makes `channels` the desk's channels: normalises them to eight, gives each
// runtime its new configuration and restarts those whose connection changed,
// then replaces the channels of the desk as it is now, leaving its other
// fields as other commands left them, saves desk.json and tells the control
// port that all channels and the desk changed. Returns the desk now stored.
// The caller holds `state.desk_apply` (`held`).
boost::asio::awaitable<desk::Desk> apply_channels_to_desk(AppState& state, std::vector<desk::ChannelConfig> channels,
                                                          const core::AsyncMutex::Guard& held);

}  // namespace tavrin::app
