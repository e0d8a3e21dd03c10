// Reading a camera's card album: its JSON requests.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

// How long one read of the card's settings, counts or clip list may take.
inline constexpr net::Duration kAlbumRequestTimeout = std::chrono::seconds(8);

// GET http://<host trimmed><path> within `timeout` (from the start until the
// body is in), its body read as JSON. Fails with "The camera did not answer
// (…).", "The camera refused the request (HTTP <status>)." for a status
// outside 200..299, or "The camera's answer made no sense (…)." for a body
// that is not JSON or does not arrive whole.
boost::asio::awaitable<core::Result<nlohmann::json>> get_album_json(std::string host, std::string path,
                                                                    net::Duration timeout = kAlbumRequestTimeout);

}  // namespace tavrin::camera
