// The AW colour-temperature setting: an index 0..120 into a fixed table of
// Kelvin values, used both to set the camera and to read it back.
#pragma once
#include <cstdint>
#include <optional>

namespace tavrin::transport {

inline constexpr std::uint32_t kAwColorTemperatureLastIndex = 120;

// The Kelvin value of an index; nothing outside 0..120.
std::optional<std::int32_t> aw_color_temperature_kelvin(std::int64_t index);

// The index whose Kelvin value lies nearest to `kelvin`; of two equally near,
// the lower.
std::uint32_t nearest_aw_color_temperature_index(std::int32_t kelvin);

}  // namespace tavrin::transport
