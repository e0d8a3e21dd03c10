// The rules of the link test that need no camera: telling the medium, finding
// the file to download in the camera's web page, timing one download, and
// the reading from the best rate.
#pragma once
#include "camera/readings.hpp"
#include "core/result.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::camera {

// A download must bring at least this many bytes to be measured.
inline constexpr std::size_t kLinkFileMinimum = 200'000;
// Only this much of the camera's web page is searched.
inline constexpr std::size_t kLinkPageLimit = 4 * 1024 * 1024;

// "eth", "wifi" or "" from the device information's "wired_ip" and
// "wireless_ip" (a missing key or one that is not a string counts as "");
// none for device information that could not be had.
std::string link_medium(std::string_view host, const nlohmann::json* device_info);

// Searches the web page as it arrives, within its first kLinkPageLimit bytes,
// for the first "assets/" and the first ".js" at or after it.
class MeasuringFileSearch {
 public:
  void add(std::string_view piece);
  // Both were found, or the limit is reached: nothing more needs reading.
  bool done() const { return js_at_.has_value() || page_.size() >= kLinkPageLimit; }
  // The path from "assets/" through ".js" when every character of it is an
  // ASCII letter or digit, "-", ".", "/" or "_"; else none.
  std::optional<std::string> path() const;

 private:
  std::string page_;
  std::optional<std::size_t> assets_at_;
  std::optional<std::size_t> js_at_;
};

using LinkClock = std::chrono::steady_clock;
// The clock the downloads are timed with.
using LinkNow = std::function<LinkClock::time_point()>;

// One download of the measuring file, timed from the arrival of its first
// piece, whose bytes count toward the total but are not measured.
class LinkDownload {
 public:
  // `now` is read at the first piece only.
  void piece(std::size_t bytes, const LinkNow& now);
  // At the end of the body: the rate in bytes per second, or "The camera's
  // file was too small to measure with." or "The measurement was too quick
  // to read."
  core::Result<double> finish(LinkClock::time_point now) const;

 private:
  std::optional<LinkClock::time_point> start_;
  std::size_t total_ = 0;
  std::size_t measured_ = 0;
};

// mbitS from the best rate (rounded half away from zero, held to the 32-bit
// unsigned range); gigabit above 13,000,000 bytes per second.
CameraLinkReading link_reading(std::string medium, double best_rate);

}  // namespace tavrin::camera
