#include "camera/stream_query.hpp"

#include "camera/camera_settings.hpp"
#include "camera/record_range.hpp"
#include "camera/resolution_text.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/parallel_group.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <optional>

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

// Both stream settings, asked together; the first failure ends both.
asio::awaitable<core::Result<std::pair<nlohmann::json, nlohmann::json>>> get_output_and_resolution(
    const net::HttpClient& client, const std::string& host) {
  auto executor = co_await asio::this_coro::executor;
  auto control = asio::co_spawn(executor, get_stream_setting(client, host, "control"), asio::deferred);
  auto resolution = asio::co_spawn(executor, get_stream_setting(client, host, "resolution"), asio::deferred);
  auto failed_first = [](std::exception_ptr failure, const Reply& reply) {
    return failure || !reply ? asio::cancellation_type::terminal : asio::cancellation_type::none;
  };
  auto both = asio::experimental::make_parallel_group(std::move(control), std::move(resolution))
                  .async_wait(failed_first, asio::use_awaitable);
  auto [order, control_failure, control_reply, resolution_failure, resolution_reply] = co_await std::move(both);
  // The one that ended first decides; the other may have been cancelled.
  const bool control_first = order[0] == 0;
  for (int turn = 0; turn < 2; ++turn) {
    const bool control_turn = (turn == 0) == control_first;
    const auto& failure = control_turn ? control_failure : resolution_failure;
    auto& reply = control_turn ? control_reply : resolution_reply;
    if (failure) std::rethrow_exception(failure);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
  }
  co_return std::pair{std::move(*control_reply), std::move(*resolution_reply)};
}

}  // namespace

asio::awaitable<core::Result<CameraStreamState>> query_camera_stream(const net::HttpClient& client, std::string host) {
  auto stream = co_await get_output_and_resolution(client, host);
  if (!stream) co_return std::unexpected(std::move(stream.error()));
  CameraStreamState state;
  auto output = string_in(Reply(stream->first), "control");
  if (!output) co_return core::fail("The camera's output reply was not understood.");
  auto resolution = string_in(Reply(stream->second), "resolution");
  if (!resolution) co_return core::fail("The camera's resolution reply was not understood.");
  state.output = std::move(*output);
  state.resolution = std::move(*resolution);
  const PictureFormat format = parse_resolution_text(state.resolution);
  state.height = format.height;
  state.fps = format.fps;

  const Reply record_resolution = co_await get_record_setting(client, host, "resolution");
  state.recordResolution = string_in(record_resolution, "resolution").value_or("");
  const PictureFormat record = parse_resolution_text(state.recordResolution);
  state.recordHeight = record.height;
  state.recordFps = record.fps;

  const Reply bitrate = co_await get_record_setting(client, host, "bitrate");
  if (bitrate && bitrate->is_object()) {
    const auto value = bitrate->find("bitrate");
    if (value != bitrate->end() && value->is_number()) state.recordBitrate = static_cast<float>(value->get<double>());
  }

  const Reply range = co_await get_record_range(client, host);
  if (range) state.recordMaxBitrate = max_record_bitrate(*range, state.recordHeight, state.recordFps).value_or(0);

  const Reply encoder = co_await get_record_setting(client, host, "encoder");
  state.recordEncoder = string_in(encoder, "encoder").value_or("");
  co_return state;
}

}  // namespace tavrin::camera
