// Display texts of VISCA exposure codes, and the third-stop ISO step.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrin::transport {

struct ViscaShutterLabel {
  std::uint8_t code;
  std::string_view label;
};

// Shutter codes 9 ("1/8000") to 34 ("1/25"), in code order; also read the
// other way, from a label to its code.
std::span<const ViscaShutterLabel> visca_shutter_labels();

// The label of a shutter code 9..34; any other code gives "—".
std::string_view visca_shutter_label(std::uint8_t code);
// The label of an exposure-time code 0 ("1") to 11 ("1/200"); any other code gives "—".
std::string_view visca_exposure_time_label(std::uint8_t code);

enum class IsoDirection : std::uint8_t { Up, Down };

// The ISO value a third of a stop away, in hundreds within 100..6400. When the
// third-stop step rounds back to the current hundred it moves one hundred.
int step_iso_third_stop(int iso, IsoDirection direction);

}  // namespace tavrin::transport
