/*
 * Builds a CameraStreamState from several camera requests. The stream's output and resolution must
 * both succeed and carry their strings, while each recording value that fails or is malformed is
 * left at its default. Heights and rates come from parsing the resolution texts. The maximum
 * bitrate is looked up in the cached range reply at the recording's height and rate.
 */
#include "camera/stream_query.hpp"

#include "camera/camera_settings.hpp"
#include "camera/record_range.hpp"
#include "camera/replies_together.hpp"
#include "camera/resolution_text.hpp"
#include "core/saturating_round.hpp"

#include <optional>
#include <vector>

namespace tavrin::camera {
namespace {

namespace asio = boost::asio;
using Reply = core::Result<nlohmann::json>;

// The string under `key` of a reply that is an object; none otherwise.
std::optional<std::string> string_in(const Reply& reply, const char* key) {
  if (!reply || !reply->is_object()) return std::nullopt;
  const auto value = reply->find(key);
  if (value == reply->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

asio::awaitable<core::Result<CameraStreamState>> query_camera_stream(const net::HttpClient& client, std::string host) {
  std::vector<JsonRequest> requests;
  requests.push_back(get_stream_setting(client, host, "control"));
  requests.push_back(get_stream_setting(client, host, "resolution"));
  auto stream = co_await replies_together(std::move(requests));
  if (!stream) co_return std::unexpected(std::move(stream.error()));
  CameraStreamState state;
  // Each reply is wrapped back into a Reply so that string_in serves these and the fallible
  // recording replies alike; indexes 0 and 1 follow the push order.
  auto output = string_in(Reply((*stream)[0]), "control");
  if (!output) co_return core::fail("The camera's output reply was not understood.");
  auto resolution = string_in(Reply((*stream)[1]), "resolution");
  if (!resolution) co_return core::fail("The camera's resolution reply was not understood.");
  state.output = std::move(*output);
  state.resolution = std::move(*resolution);
  const PictureFormat format = parse_resolution_text(state.resolution);
  state.height = format.height;
  state.fps = format.fps;

  const Reply record_resolution = co_await get_record_setting(client, host, "resolution");
  // An empty or unreadable recording resolution leaves recordHeight and recordFps at 0. No width
  // then matches, so recordMaxBitrate becomes 0.
  state.recordResolution = string_in(record_resolution, "resolution").value_or("");
  const PictureFormat record = parse_resolution_text(state.recordResolution);
  state.recordHeight = record.height;
  state.recordFps = record.fps;

  const Reply bitrate = co_await get_record_setting(client, host, "bitrate");
  if (bitrate && bitrate->is_object()) {
    const auto value = bitrate->find("bitrate");
    if (value != bitrate->end() && value->is_number()) state.recordBitrate = core::to_float(value->get<double>());
  }

  const Reply range = co_await get_record_range(client, host);
  // A failed range request leaves recordMaxBitrate untouched.
  if (range) state.recordMaxBitrate = max_record_bitrate(*range, state.recordHeight, state.recordFps).value_or(0);

  const Reply encoder = co_await get_record_setting(client, host, "encoder");
  state.recordEncoder = string_in(encoder, "encoder").value_or("");
  co_return state;
}

}  // namespace tavrin::camera
