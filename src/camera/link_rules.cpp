/*
 * Pure rules of the link test. link_medium matches the host against the device's addresses.
 * MeasuringFileSearch scans the page piece by piece for an "assets/…js" path, and is asked done()
 * between pieces. LinkDownload counts a body's pieces and is finished once at its end.
 * link_reading turns the best rate into megabits per second.
 */
#include "camera/link_rules.hpp"

#include "core/saturating_round.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavrin::camera {
namespace {

std::string string_at(const nlohmann::json& info, const char* key) {
  if (!info.is_object()) return "";
  const auto found = info.find(key);
  return found != info.end() && found->is_string() ? found->get<std::string>() : "";
}

bool usable(std::string_view address) { return !address.empty() && address != "0.0.0.0"; }

bool allowed_in_path(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
         c == '/' || c == '_';
}

constexpr std::string_view kAssets = "assets/";
constexpr std::string_view kScript = ".js";

}  // namespace

std::string link_medium(std::string_view host, const nlohmann::json* device_info) {
  if (!device_info) return "";
  const std::string wired = string_at(*device_info, "wired_ip");
  const std::string wireless = string_at(*device_info, "wireless_ip");
  // An address equal to the host wins first. Otherwise the one usable address decides; two usable
  // addresses that both differ from the host give "".
  if (usable(wired) && wired == host) return "eth";
  if (usable(wireless) && wireless == host) return "wifi";
  if (usable(wired) && !usable(wireless)) return "eth";
  if (usable(wireless) && !usable(wired)) return "wifi";
  return "";
}

void MeasuringFileSearch::add(std::string_view piece) {
  if (done()) return;
  // Each search starts where a match could still begin.
  const std::size_t before = page_.size();
  // The piece is cut so page_ never passes kLinkPageLimit; before is always below it, since done()
  // returned otherwise.
  page_.append(piece.substr(0, kLinkPageLimit - before));
  std::size_t js_from = 0;
  if (assets_at_) {
    // The search restarts two bytes before the new piece so a ".js" split across pieces is found,
    // but never before "assets/". With the page ending ".j" and the next piece "s", the match is
    // found.
    js_from = std::max(*assets_at_, before >= kScript.size() ? before - (kScript.size() - 1) : 0);
  } else {
    // Likewise six bytes back, for an "assets/" split across pieces.
    const std::size_t from = before >= kAssets.size() ? before - (kAssets.size() - 1) : 0;
    const auto at = page_.find(kAssets, from);
    if (at == std::string::npos) return;
    assets_at_ = js_from = at;
  }
  if (const auto at = page_.find(kScript, js_from); at != std::string::npos) js_at_ = at;
}

std::optional<std::string> MeasuringFileSearch::path() const {
  if (!assets_at_ || !js_at_) return std::nullopt;
  // The length runs through ".js": with assets_at_ 10 and js_at_ 30, 23 characters.
  std::string path = page_.substr(*assets_at_, *js_at_ + kScript.size() - *assets_at_);
  if (!std::all_of(path.begin(), path.end(), allowed_in_path)) return std::nullopt;
  return path;
}

void LinkDownload::piece(std::size_t bytes, const LinkNow& now) {
  total_ += bytes;
  if (start_) {
    // The first piece's bytes go into total_ only, since the clock starts at its arrival.
    measured_ += bytes;
  } else {
    start_ = now();
  }
}

core::Result<double> LinkDownload::finish(LinkClock::time_point now) const {
  if (total_ < kLinkFileMinimum) return core::fail("The camera's file was too small to measure with.");
  const double elapsed = start_ ? std::chrono::duration<double>(now - *start_).count() : 0;
  // A body in a single piece leaves measured_ at 0 and is refused here.
  if (!start_ || elapsed <= 0 || measured_ == 0) return core::fail("The measurement was too quick to read.");
  return static_cast<double>(measured_) / elapsed;
}

CameraLinkReading link_reading(std::string medium, double best_rate) {
  // Bytes per second times 8 over a million gives Mbit/s: 12,500,000 B/s reads 100. The gigabit
  // mark, 13,000,000 B/s, is 104 Mbit/s.
  return {std::move(medium), core::round_to_u32(best_rate * 8 / 1'000'000), best_rate > 13'000'000};
}

}  // namespace tavrin::camera
