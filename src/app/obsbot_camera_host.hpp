// The camera feature gate: whether a channel has an OBSBOT Tail 2 whose HTTP
// interface and status socket the camera feature services may use.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace tavrin::app {

struct AppState;

// The host of channel `index`, trimmed of white space, when the desk has that
// channel, it is enabled, of kind obsbotTail2, and its host is not blank; none
// otherwise. The desk lock is held only to copy the host.
boost::asio::awaitable<std::optional<std::string>> obsbot_camera_host(AppState& state, std::size_t index);

}  // namespace tavrin::app
