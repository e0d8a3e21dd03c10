// The camcorder's shutter texts mapped to the shutter steps the desk shows.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::transport {

// The shutter step whose label is exactly `text` ("1/1250" gives 17); nothing
// for any other text.
std::optional<std::uint8_t> hcrop_shutter_code(std::string_view text);

}  // namespace tavrin::transport
