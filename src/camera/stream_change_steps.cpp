/*
 * Turns one StreamChange into the camera's PUT requests and waits, using the reading taken before
 * it to fill in missing values and to skip requests that change nothing. Each request is a
 * SettingPut handed to put_setting, which picks the recording or the stream endpoint. Size and
 * rate requests, and the codec retry, run inside put_with_output_paused, which switches the output
 * off, waits, sends, waits and restores the output. Reading values of 0 fall back to 1080 lines
 * and 25 frames per second.
 */
#include "camera/stream_change_steps.hpp"

#include "camera/stream_settings_put.hpp"
#include "core/timeout.hpp"

#include <nlohmann/json.hpp>

#include <string_view>

namespace tavrin::camera {
namespace {

using boost::asio::awaitable;
using Outcome = core::Result<void>;

// One PUT of a stream ("ndi-rtsp-srt") or recording setting.
struct SettingPut {
  // Makes put_setting use put_record_setting instead of put_stream_setting.
  bool record = false;
  std::string name;
  nlohmann::json body;
};

awaitable<Outcome> put_setting(const net::HttpClient& client, const std::string& host, SettingPut put) {
  if (put.record) co_return co_await put_record_setting(client, host, put.name, std::move(put.body));
  co_return co_await put_stream_setting(client, host, put.name, std::move(put.body));
}

SettingPut output_put(std::string output) {
  nlohmann::json body = nlohmann::json::object();
  body["control"] = std::move(output);
  return {false, "control", std::move(body)};
}

SettingPut resolution_put(bool record, std::string text) {
  nlohmann::json body = nlohmann::json::object();
  body["resolution"] = std::move(text);
  return {record, "resolution", std::move(body)};
}

// `inner` with the stream output switched off around it, unless it is off
// already. The output is switched back on whatever `inner` gave; `inner`'s
// error wins over the restore's.
awaitable<Outcome> put_with_output_paused(const net::HttpClient& client, const std::string& host,
                                          const std::string& output, SettingPut inner,
                                          const StreamChangeTiming& timing) {
  if (output == "off") co_return co_await put_setting(client, host, std::move(inner));
  // When switching off fails, `inner` is never sent and the output is left as it was.
  auto off = co_await put_setting(client, host, output_put("off"));
  if (!off) co_return off;
  co_await core::sleep_for(timing.output_off);
  auto result = co_await put_setting(client, host, std::move(inner));
  // This wait runs whether or not `inner` succeeded, so even a failed request costs output_off
  // plus output_back before the output comes back.
  co_await core::sleep_for(timing.output_back);
  auto restored = co_await put_setting(client, host, output_put(output));
  if (!result) co_return result;
  co_return restored;
}

// A new stream size or rate; nothing is sent when the reading has it.
awaitable<Outcome> change_stream_format(const net::HttpClient& client, const std::string& host,
                                        const CameraStreamState& reading, std::uint32_t height, std::uint32_t fps,
                                        const StreamChangeTiming& timing) {
  auto text = check_frame_rate(height, fps);
  if (!text) co_return std::unexpected(std::move(text.error()));
  // An unchanged resolution text sends nothing and skips the pause with its waits.
  if (*text == reading.resolution) co_return Outcome{};
  co_return co_await put_with_output_paused(client, host, reading.output, resolution_put(false, std::move(*text)),
                                            timing);
}

// A new recording size at the recording's rate, then its highest bitrate.
awaitable<Outcome> change_record_quality(const net::HttpClient& client, const std::string& host,
                                         const CameraStreamState& reading, std::uint32_t height,
                                         const StreamChangeTiming& timing) {
  // The check comes before anything is sent, so a request for 720 changes nothing on the camera.
  if (height != 1080 && height != 2160) co_return core::fail("Recording quality is HD (1080) or 4K (2160).");
  // A reading without a recording rate falls back to 25, so 2160 with recordFps 0 is checked as
  // 2160 at 25.
  const std::uint32_t fps = reading.recordFps == 0 ? 25 : reading.recordFps;
  auto text = check_frame_rate(height, fps);
  if (!text) co_return std::unexpected(std::move(text.error()));
  if (*text != reading.recordResolution) {
    auto resized =
        co_await put_with_output_paused(client, host, reading.output, resolution_put(true, std::move(*text)), timing);
    if (!resized) co_return resized;
    // The settle wait is spent only after a new size; an unchanged size goes straight to the
    // bitrate.
    co_await core::sleep_for(timing.record_size_settle);
  }
  // The bitrate is set even when the size was already right.
  co_return co_await set_best_record_bitrate(client, host, height, fps);
}

awaitable<Outcome> change_record_codec(const net::HttpClient& client, const std::string& host,
                                       const CameraStreamState& reading, const std::string& codec,
                                       const StreamChangeTiming& timing) {
  if (codec != "h264" && codec != "h265")
    co_return core::fail("The recording codec is h264 or h265, not \"" + codec + "\".");
  nlohmann::json body = nlohmann::json::object();
  body["encoder"] = codec;
  SettingPut put{true, "encoder", std::move(body)};
  // The first try does not pause the output; `put` is passed as a copy because the retry needs it
  // again.
  auto first = co_await put_setting(client, host, put);
  if (first) co_return first;
  // A refused codec is asked for once more, with the output off.
  co_return co_await put_with_output_paused(client, host, reading.output, std::move(put), timing);
}

}  // namespace

awaitable<Outcome> change_camera_stream(const net::HttpClient& client, std::string host, StreamChange change,
                                        CameraStreamState reading, StreamChangeTiming timing) {
  if (const auto* output = std::get_if<StreamOutputChange>(&change)) {
    if (!is_stream_output_name(output->value))
      co_return core::fail("The output must be ndi, rtsp, srt or off, not \"" + output->value + "\".");
    // A single PUT with no pause and no comparison with the reading, so the current output is sent
    // again when asked for.
    co_return co_await put_setting(client, host, output_put(output->value));
  }
  if (const auto* height = std::get_if<StreamHeightChange>(&change))
    co_return co_await change_stream_format(client, host, reading, height->value,
                                            reading.fps == 0 ? 25 : reading.fps, timing);
  if (const auto* rate = std::get_if<StreamFrameRateChange>(&change))
    co_return co_await change_stream_format(client, host, reading, reading.height == 0 ? 1080 : reading.height,
                                            rate->value, timing);
  if (const auto* quality = std::get_if<RecordQualityChange>(&change))
    co_return co_await change_record_quality(client, host, reading, quality->height, timing);
  if (const auto* match = std::get_if<RecordMatchChange>(&change))
    co_return co_await change_record_quality(client, host, reading, match->height, timing);
  if (const auto* codec = std::get_if<RecordCodecChange>(&change))
    co_return co_await change_record_codec(client, host, reading, codec->value, timing);
  // recordBest and recordMatchAll.
  co_return co_await set_best_record_bitrate(client, host, reading.recordHeight == 0 ? 1080 : reading.recordHeight,
                                             reading.recordFps == 0 ? 25 : reading.recordFps);
}

}  // namespace tavrin::camera
