/*
 * Finds the highest recording bitrate for a size and rate in the camera's range reply, and fetches
 * that reply once per host through a process-wide cache guarded by one mutex. The mutex is held
 * only for the lookup and for the store, never across the request. Two callers asking for the same
 * new host at once may therefore both ask the camera, and the later store overwrites the earlier
 * one.
 */
#include "camera/record_range.hpp"

#include "camera/camera_settings.hpp"
#include "camera/resolution_text.hpp"
#include "core/saturating_round.hpp"

#include <cmath>
#include <map>
#include <mutex>

namespace tavrin::camera {
namespace {

// The range replies by host text, kept for the life of the process.
struct RangeCache {
  std::mutex mutex;
  std::map<std::string, nlohmann::json> replies;
};

RangeCache& record_range_cache() {
  // A function-local static, so the cache is built on first use and shared by every caller.
  static RangeCache cache;
  return cache;
}

}  // namespace

std::optional<float> max_record_bitrate(const nlohmann::json& range, std::uint32_t height, std::uint32_t fps) {
  const auto width = picture_width(height);
  if (!width || !range.is_object()) return std::nullopt;
  const auto media = range.find("media");
  if (media == range.end() || !media->is_object()) return std::nullopt;
  const auto rates = media->find(std::to_string(*width) + "x" + std::to_string(height));
  if (rates == media->end() || !rates->is_array()) return std::nullopt;
  for (const auto& rate : *rates) {
    if (!rate.is_object()) continue;
    const auto fps_value = rate.find("fps_value");
    if (fps_value == rate.end() || !fps_value->is_number()) continue;
    // With the 0.01 tolerance, 30.0 matches 30 but 29.97 does not, because it is 0.03 away; the
    // first match ends the search even when later entries also match.
    if (std::abs(fps_value->get<double>() - static_cast<double>(fps)) >= 0.01) continue;
    const auto bitrate = rate.find("bitrate_max");
    if (bitrate == rate.end() || !bitrate->is_number()) return std::nullopt;
    return core::to_float(bitrate->get<double>());
  }
  return std::nullopt;
}

boost::asio::awaitable<core::Result<nlohmann::json>> get_record_range(const net::HttpClient& client,
                                                                      std::string host) {
  RangeCache& cache = record_range_cache();
  {
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.replies.find(host); found != cache.replies.end()) co_return found->second;
  }
  auto range = co_await get_camera_setting(client, host, "/camera/sdk/range", "range");
  if (!range) co_return range;
  std::lock_guard lock(cache.mutex);
  cache.replies[host] = *range;
  co_return range;
}

}  // namespace tavrin::camera
