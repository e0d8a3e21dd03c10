/*
 * Maps a shutter speed label such as "1/500" to a step code: its position in the table plus
 * first_step.
 */
#include "transport/hcrop_shutter.hpp"

#include <array>

namespace tavrin::transport {
namespace {

// Labels of shutter steps 9 to 34.
constexpr std::uint8_t first_step = 9;
// Ordered from fastest to slowest. Index i is step 9 + i, so "1/8000" is 9 and "1/25" is 34.
constexpr std::array<std::string_view, 26> labels = {
    "1/8000", "1/6400", "1/5000", "1/4000", "1/3200", "1/2500", "1/2000", "1/1600", "1/1250",
    "1/1000", "1/800",  "1/640",  "1/500",  "1/400",  "1/320",  "1/240",  "1/200",  "1/160",
    "1/120",  "1/100",  "1/80",   "1/60",   "1/50",   "1/40",   "1/30",   "1/25"};

}  // namespace

// Needs an exact, case-sensitive match. Any text not in the table gives nullopt.
std::optional<std::uint8_t> hcrop_shutter_code(std::string_view text) {
  for (std::size_t i = 0; i < labels.size(); ++i)
    if (labels[i] == text) return static_cast<std::uint8_t>(first_step + i);
  return std::nullopt;
}

}  // namespace tavrin::transport
