/*
 * Reads and changes a camera's audio input through five settings under /camera/sdk/audio/input/.
 * query_camera_audio asks for all five at once and fills CameraAudioState, refusing a reply whose
 * required value has the wrong type. apply_audio_change first turns the change into a setting name
 * and a body with plan_put, so a bad level or input sends nothing. It then PUTs the change, checks
 * the status and the reply's "code", and queries all five settings again so the returned state is
 * the camera's own.
 */
#include "camera/camera_audio.hpp"

#include "camera/camera_request.hpp"
#include "camera/camera_settings.hpp"
#include "camera/replies_together.hpp"
#include "core/json_writer.hpp"
#include "net/http_status.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::camera {
namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;

// The reply indices in query_camera_audio follow this order.
constexpr std::array<std::string_view, 5> kSettings = {"volume", "mute", "agc", "enc", "aux"};

std::string audio_path(std::string_view name) { return "/camera/sdk/audio/input/" + std::string(name); }

// The member `key` of an object reply, if there is one.
const Json* member(const Json& reply, const char* key) {
  // Null for a non-object reply or a missing key; the as_ readers below turn null into nullopt.
  if (!reply.is_object()) return nullptr;
  const auto found = reply.find(key);
  return found == reply.end() ? nullptr : &*found;
}

// An integer that fits a signed 64-bit number.
std::optional<std::int64_t> as_i64(const Json* value) {
  if (!value || !value->is_number_integer()) return std::nullopt;
  // Unsigned values above the int64 maximum, such as 2^63, are refused rather than converted by
  // the signed get.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return value->get<std::int64_t>();
}

std::optional<bool> as_bool(const Json* value) {
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string> as_string(const Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::unexpected<std::string> not_understood(std::string_view what) {
  return core::fail("The camera's " + std::string(what) + " reply was not understood.");
}

// The setting a change goes to and its body, or the refusal of a bad level or input.
struct AudioPut {
  std::string_view name;
  nlohmann::ordered_json body;
};

core::Result<AudioPut> plan_put(const AudioChange& change) {
  struct Plan {
    core::Result<AudioPut> operator()(const VolumeChange& c) const {
      // Out-of-range volumes are held to 0..100, so 150 sends 100 and -5 sends 0.
      return AudioPut{"volume", {{"volume", std::clamp(c.value, 0, 100)}}};
    }
    core::Result<AudioPut> operator()(const MuteChange& c) const { return AudioPut{"mute", {{"enable", c.on}}}; }
    core::Result<AudioPut> operator()(const AgcChange& c) const { return AudioPut{"agc", {{"enable", c.on}}}; }
    core::Result<AudioPut> operator()(const NoiseChange& c) const {
      // The comparison is exact and case-sensitive, so "Medium" or "linein" is refused.
      if (c.level != "weak" && c.level != "medium" && c.level != "strong")
        return core::fail("Noise reduction level must be weak, medium or strong, not \"" + c.level + "\".");
      return AudioPut{"enc", {{"enable", c.on}, {"level", c.level}}};
    }
    core::Result<AudioPut> operator()(const SourceChange& c) const {
      if (c.source != "micIn" && c.source != "LineIn")
        return core::fail("Audio input must be micIn or LineIn, not \"" + c.source + "\".");
      return AudioPut{"aux", {{"source", c.source}}};
    }
  };
  // Each alternative of AudioChange has its own overload, so the variant held chooses the plan.
  return std::visit(Plan{}, change);
}

}  // namespace

asio::awaitable<core::Result<Json>> get_audio_setting(const net::HttpClient& client, std::string host,
                                                      std::string name) {
  std::string path = audio_path(name);
  return get_camera_setting(client, std::move(host), std::move(path), std::move(name), kAudioRequestTimeout);
}

asio::awaitable<core::Result<CameraAudioState>> query_camera_audio(const net::HttpClient& client, std::string host) {
  std::vector<JsonRequest> requests;
  // All five requests are built before any is awaited, so replies_together can run them at the
  // same time.
  for (const auto name : kSettings) requests.push_back(get_audio_setting(client, host, std::string(name)));
  auto replies = co_await replies_together(std::move(requests));
  if (!replies) co_return std::unexpected(std::move(replies.error()));
  const Json& volume = (*replies)[0];
  const Json& mute = (*replies)[1];
  const Json& agc = (*replies)[2];
  const Json& enc = (*replies)[3];
  const Json& aux = (*replies)[4];
  CameraAudioState state;
  // Replies are checked in this order, so when several are bad the volume's message is the one
  // returned.
  const auto level = as_i64(member(volume, "volume"));
  if (!level) co_return not_understood("volume");
  // Clamping in 64 bits first makes the narrowing exact: 300 becomes 100 and -7 becomes 0.
  state.volume = static_cast<std::int32_t>(std::clamp<std::int64_t>(*level, 0, 100));
  const auto muted = as_bool(member(mute, "enable"));
  if (!muted) co_return not_understood("mute");
  state.mute = *muted;
  const auto gain = as_bool(member(agc, "enable"));
  if (!gain) co_return not_understood("auto gain");
  state.agc = *gain;
  const auto reduction = as_bool(member(enc, "enable"));
  if (!reduction) co_return not_understood("noise reduction");
  state.noiseReduction = *reduction;
  // The level is the only optional value; a missing or non-string level reads as "weak".
  state.noiseLevel = as_string(member(enc, "level")).value_or("weak");
  auto source = as_string(member(aux, "source"));
  if (!source) co_return not_understood("input");
  state.source = std::move(*source);
  co_return state;
}

asio::awaitable<core::Result<CameraAudioState>> apply_audio_change(const net::HttpClient& client, std::string host,
                                                                   AudioChange change) {
  auto put = plan_put(change);
  if (!put) co_return std::unexpected(std::move(put.error()));
  CameraRequest request;
  request.method = net::HttpMethod::Put;
  request.path = audio_path(put->name);
  // Compact JSON, for example {"volume":80} or {"enable":true,"level":"medium"}.
  request.json = core::write_json_compact(put->body);
  request.timeout = kAudioRequestTimeout;
  auto reply = co_await send_camera_request(client, host, std::move(request));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  if (!reply->accepted())
    co_return core::fail("The camera refused the change (HTTP " + net::http_status_text(reply->status) + ").");
  auto answer = read_reply_json(reply->body);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  // A missing or non-integer "code" counts as acceptance. Only an integer other than 200 refuses,
  // and the refusal quotes the whole reply.
  const auto code = as_i64(member(*answer, "code"));
  if (code && *code != 200) co_return core::fail("The camera refused the change: " + core::write_json_compact(*answer));
  // Reads back all five settings, so a change costs one PUT plus five GETs, and any of those reads
  // can still fail the call.
  co_return co_await query_camera_audio(client, std::move(host));
}

}  // namespace tavrin::camera
