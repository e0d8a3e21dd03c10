/*
 * Sends the album's changing requests to the camera and judges each answer. format_card and
 * delete_clips each build a JSON body and send it through post_change, which POSTs it and hands
 * the status and parsed body to check_camera_reply. check_camera_reply accepts a 2xx status whose
 * body has no usable integer "code" or has exactly 200. Transport failures become "did not answer"
 * errors, and every other answer becomes a refusal message.
 */
#include "camera/album_changes.hpp"

#include "camera/album_request.hpp"
#include "camera/camera_request.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"

#include <nlohmann/json.hpp>

#include <limits>

namespace tavrin::camera {
namespace {

// The "code" value that counts as success inside a 2xx reply.
constexpr std::int64_t kSuccessCode = 200;

// The body's "code" when it is an integer of the signed 64-bit range.
std::optional<std::int64_t> reply_code(const nlohmann::json& body) {
  // A body that is not an object, such as the null left by an unreadable reply, has no code.
  if (!body.is_object()) return std::nullopt;
  const auto code = body.find("code");
  if (code == body.end()) return std::nullopt;
  // Unsigned is checked first because a non-negative JSON integer may be held as unsigned. A value
  // of 2^63 or more fits no int64, so it counts as no code.
  if (code->is_number_unsigned()) {
    const auto value = code->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value);
  }
  if (code->is_number_integer()) return code->get<std::int64_t>();
  return std::nullopt;
}

// POSTs `json` to `path` and judges the answer; a body that cannot be read
// within the time-out counts as null.
boost::asio::awaitable<core::Result<void>> post_change(std::string host, std::string path, std::string json,
                                                       net::Duration timeout, std::string action) {
  // Surrounding white space in the host is trimmed before the URL is built, and a URL that cannot
  // be built fails as "did not answer".
  auto url = camera_url("http://", core::trim_white_space(host), path);
  if (!url) co_return core::fail(camera_did_not_answer(url.error()));
  net::HttpRequest request;
  request.method = net::HttpMethod::Post;
  request.url = std::move(*url);
  request.headers.push_back({"Content-Type", "application/json"});
  request.body = std::move(json);
  request.timeout = timeout;
  auto opening = camera_http_client().open(std::move(request));
  auto stream = co_await std::move(opening);
  // Only a failure to open the request counts as no answer. Once there is a response, its status
  // is always judged.
  if (!stream) co_return core::fail(camera_did_not_answer(stream.error().message));
  nlohmann::json body;
  // If the read fails or the text does not parse, body stays null, and the verdict then rests on
  // the status alone.
  if (auto text = co_await stream->read_all(); text) {
    if (auto parsed = read_reply_json(*text)) body = std::move(*parsed);
  }
  co_return check_camera_reply(stream->head().status, body, action);
}

}  // namespace

core::Result<void> check_camera_reply(unsigned status, const nlohmann::json& body, std::string_view action) {
  const auto code = reply_code(body);
  // For example, status 204 with no code passes, 200 with code 500 fails, and 404 fails whatever
  // the code.
  if (status >= 200 && status <= 299 && (!code || *code == kSuccessCode)) return {};
  return core::fail("The camera would not " + std::string(action) + " (" + reply_refusal_reason(body) + ").");
}

boost::asio::awaitable<core::Result<void>> format_card(std::string host, net::Duration timeout) {
  return post_change(std::move(host), "/camera/sdk/setting_format_sd", R"({"format":0})", timeout, "format the card");
}

boost::asio::awaitable<core::Result<void>> delete_clips(std::string host, std::vector<std::string> paths,
                                                        net::Duration timeout) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  // Each path is moved into its own {"path": ...} entry. An empty list still sends
  // {"filelist":[]}.
  for (auto& path : paths) files.push_back({{"path", std::move(path)}});
  nlohmann::ordered_json body{{"filelist", std::move(files)}};
  return post_change(std::move(host), "/camera/album/delete", core::write_json_compact(body), timeout,
                     "delete the clips");
}

}  // namespace tavrin::camera
