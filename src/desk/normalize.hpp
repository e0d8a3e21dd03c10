// The normalisation every loaded or applied desk goes through.
#pragma once
#include "desk/desk.hpp"

#include <string>
#include <string_view>

namespace tavrin::desk {

// Exactly eight channels, slot i holding the first channel with id i + 1 (or
// the default channel), blank names replaced by "CAM <id>", the view mode made
// one of the five, the speeds clamped. Every other field stays as it is.
Desk normalize_desk_channels(Desk desk);

// Pan held to 1..24, tilt to 1..23, zoom to 1..7.
Speeds clamp_speeds(Speeds speeds);

// "eight", "ndi", "ndiGrid1" and "ndiGrid2" stay; any other text is "four".
std::string normalize_view_mode(std::string_view mode);

}  // namespace tavrin::desk
