// The clips window's commands: the card album of a channel's OBSBOT camera.
#pragma once
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::app {
class Dispatcher;
struct AppState;
}  // namespace tavrin::app

namespace tavrin::commands {

// The rejection of every album command on a channel without such a camera.
inline constexpr std::string_view kNoCardToLookAt = "This camera has no SD card to look at.";

// The channel's camera host, or kNoCardToLookAt.
boost::asio::awaitable<core::Result<std::string>> album_host(app::AppState& state, std::uint64_t index);

// The guard of the commands that change the card: the channel's camera host,
// or "The Tavrin panel is locked", kNoCardToLookAt, or "Stop the camera's
// recording first." while the camera records to its card.
boost::asio::awaitable<core::Result<std::string>> album_camera_host(app::AppState& state, std::uint64_t index);

struct AlbumTarget {
  std::string host;
  std::string name;  // the channel's name as stored
};

// The channel's camera host and name, or kNoCardToLookAt.
boost::asio::awaitable<core::Result<AlbumTarget>> read_album_target(app::AppState& state, std::uint64_t index);

// album_info, album_list, album_download, album_format, album_delete,
// album_open, album_target.
void register_album_commands(app::Dispatcher& dispatcher);

}  // namespace tavrin::commands
