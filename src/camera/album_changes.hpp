// The card album's changes: formatting the card and deleting clips, each one
// POST to the camera, its answer judged alike.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::camera {

inline constexpr net::Duration kCardFormatTimeout = std::chrono::seconds(120);
inline constexpr net::Duration kClipDeleteTimeout = std::chrono::seconds(30);

// Success for a status within 200..299 whose body has no integer "code" or
// the code 200; else "The camera would not <action> (<detail>)." with the
// body's text "detail" or "no reason given".
core::Result<void> check_camera_reply(unsigned status, const nlohmann::json& body, std::string_view action);

// Erases the camera's card. Fails with "The camera did not answer (…)." or
// check_camera_reply's text.
boost::asio::awaitable<core::Result<void>> format_card(std::string host, net::Duration timeout = kCardFormatTimeout);

// Deletes the clips at `paths` (card paths, already checked) in one request.
boost::asio::awaitable<core::Result<void>> delete_clips(std::string host, std::vector<std::string> paths,
                                                        net::Duration timeout = kClipDeleteTimeout);

}  // namespace tavrin::camera
