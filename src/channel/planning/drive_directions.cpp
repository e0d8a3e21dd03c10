/*
 * Translates pan-tilt direction names into each protocol's drive values: a unit vector for ONVIF,
 * a pan and tilt pair centred on the stop value for AW, and a table index for VISCA. All three go
 * through index_of, which looks the name up in the eight-entry table. For an unmatched name,
 * find_direction yields a zero direction, so an unknown name stops every protocol.
 */
#include "channel/planning/drive_directions.hpp"

#include <algorithm>
#include <array>

namespace tavrin::channel {
namespace {

struct Direction {
  std::string_view name;
  int x;
  int y;
};

// In the order of the VISCA direction index.
constexpr std::array<Direction, 8> kDirections{{
    {"up", 0, 1},
    {"down", 0, -1},
    {"left", -1, 0},
    {"right", 1, 0},
    {"upLeft", -1, 1},
    {"upRight", 1, 1},
    {"downLeft", -1, -1},
    {"downRight", 1, -1},
}};

// Past the last direction: the stop entry of the VISCA drive.
constexpr int kStopIndex = static_cast<int>(kDirections.size());
constexpr std::int32_t kAwStop = 50;

// The direction's index, kStopIndex for any other name.
int index_of(std::string_view name) {
  // A linear scan by exact name; an unmatched name leaves found at end(), so the index comes out
  // as 8, the same as kStopIndex.
  const auto found = std::find_if(kDirections.begin(), kDirections.end(), [&](const Direction& d) { return d.name == name; });
  return static_cast<int>(found - kDirections.begin());
}

Direction find_direction(std::string_view name) {
  const int index = index_of(name);
  return index < kStopIndex ? kDirections[index] : Direction{"stop", 0, 0};
}

}  // namespace

std::pair<double, double> direction_vector(std::string_view direction) {
  const Direction d = find_direction(direction);
  return {static_cast<double>(d.x), static_cast<double>(d.y)};
}

std::pair<std::int32_t, std::int32_t> aw_pan_tilt_speeds(std::string_view direction, std::int32_t pan,
                                                          std::int32_t tilt) {
  const Direction d = find_direction(direction);
  // The clamp keeps a moving axis off 50. For example "left" with pan 60 gives 50 - 49 = 1, and
  // tilt stays at 50 because y is 0; a pan speed of 0 on "right" still gives 51.
  return {kAwStop + d.x * std::clamp(pan, 1, 49), kAwStop + d.y * std::clamp(tilt, 1, 49)};
}

int visca_direction_index(std::string_view direction) { return index_of(direction); }

}  // namespace tavrin::channel
