/*
 * Maps VISCA shutter and exposure-time codes to display labels through two constant tables, and
 * steps an ISO value by a third of a stop. Shutter codes run without gaps from 9 to 34, so a
 * code's index is the code minus 9, while exposure-time codes index their table directly. ISO
 * stepping rounds every result to whole hundreds within 100..6400 through to_hundreds.
 */
#include "transport/visca/visca_exposure.hpp"

#include <algorithm>
#include <array>

#include "core/saturating_round.hpp"

namespace tavrin::transport {
namespace {

constexpr std::string_view kNoLabel = "\u2014";

constexpr std::array<ViscaShutterLabel, 26> kShutterLabels{{
    {9, "1/8000"}, {10, "1/6400"}, {11, "1/5000"}, {12, "1/4000"}, {13, "1/3200"}, {14, "1/2500"},
    {15, "1/2000"}, {16, "1/1600"}, {17, "1/1250"}, {18, "1/1000"}, {19, "1/800"}, {20, "1/640"},
    {21, "1/500"}, {22, "1/400"}, {23, "1/320"}, {24, "1/240"}, {25, "1/200"}, {26, "1/160"},
    {27, "1/120"}, {28, "1/100"}, {29, "1/80"}, {30, "1/60"}, {31, "1/50"}, {32, "1/40"},
    {33, "1/30"}, {34, "1/25"},
}};

constexpr std::array<std::string_view, 12> kExposureTimeLabels{
    "1", "1/2", "1/3", "1/5", "1/8", "1/10", "1/15", "1/20", "1/25", "1/50", "1/100", "1/200"};

// round(value / 100) * 100 within 100..6400, in the saturating integer range.
int to_hundreds(double value) {
  const std::int32_t hundreds = core::round_to_i32(value / 100.0);
  // The product is taken in 64 bits, so a saturated count of hundreds cannot overflow before the
  // clamp.
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{hundreds} * 100, 100, 6400));
}

}  // namespace

std::span<const ViscaShutterLabel> visca_shutter_labels() { return kShutterLabels; }

std::string_view visca_shutter_label(std::uint8_t code) {
  const auto first = kShutterLabels.front().code;
  if (code < first || code > kShutterLabels.back().code) return kNoLabel;
  return kShutterLabels[code - first].label;
}

std::string_view visca_exposure_time_label(std::uint8_t code) {
  return code < kExposureTimeLabels.size() ? kExposureTimeLabels[code] : kNoLabel;
}

int step_iso_third_stop(int iso, IsoDirection direction) {
  constexpr double kThirdStop = 1.2599210498948732;
  const bool up = direction == IsoDirection::Up;
  const int current = to_hundreds(iso);
  // Below 100 the step starts from 100.
  const double base = iso <= 100 ? 100.0 : static_cast<double>(iso);
  const std::int32_t raw = core::round_to_i32(up ? base * kThirdStop : base / kThirdStop);
  const int next = to_hundreds(raw);
  // Example: 100 up gives 126, which rounds back to 100, so the fallback adds 100 and returns 200;
  // 400 up gives 504, which rounds to 500.
  if (next != current) return next;
  return to_hundreds(up ? static_cast<double>(iso) + 100.0 : static_cast<double>(iso) - 100.0);
}

}  // namespace tavrin::transport
