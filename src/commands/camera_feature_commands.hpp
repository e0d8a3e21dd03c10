// The camera feature commands: the page's reads of every channel's state and
// of the reading caches.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <string>

namespace tavrin::app {
class Dispatcher;
struct AppState;
}  // namespace tavrin::app

namespace tavrin::commands {

// The eight channel states in slot order, each copied under its own lock.
boost::asio::awaitable<std::string> snapshot_all(app::AppState& state);

// Each cache as an array of eight entries in slot order, null where absent.
boost::asio::awaitable<std::string> audio_all(app::AppState& state);
boost::asio::awaitable<std::string> stream_all(app::AppState& state);
boost::asio::awaitable<std::string> link_all(app::AppState& state);

// snapshot_all, audio_all, stream_all, link_all.
void register_camera_feature_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands
