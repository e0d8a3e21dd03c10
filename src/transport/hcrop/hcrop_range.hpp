// The value ranges a camcorder reports for its settings ("$Irs:c" and so on).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::transport {

// The settings whose ranges the session asks for when it opens, in order.
inline constexpr std::array<std::string_view, 4> hcrop_range_settings = {"Irs", "RGain", "BGain",
                                                                         "MPed"};

struct HcropRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  bool operator==(const HcropRange&) const = default;
};

// A range answer: "i" + minimum + "," + maximum, white space allowed round the
// numbers. Nothing for any other text, and nothing for a range whose minimum
// exceeds its maximum, which no value could be limited to.
std::optional<HcropRange> parse_hcrop_range(std::string_view value);

}  // namespace tavrin::transport
