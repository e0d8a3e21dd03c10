/*
 * Brings a desk to the fixed shape the rest of the desk code relies on: eight channels by id, a
 * known view mode and speeds within range. normalize_desk_channels rebuilds the channel list
 * first, then hands the view mode and the speeds to the two helpers below.
 */
#include "desk/normalize.hpp"

#include "core/unicode.hpp"

#include <algorithm>
#include <array>

namespace tavrin::desk {

Desk normalize_desk_channels(Desk desk) {
  std::vector<ChannelConfig> slots;
  slots.reserve(8);
  // Each id from 1 to 8 is looked up once, and the first match is moved into its slot. Later
  // duplicates and ids outside 1..8 are dropped when the list is replaced.
  for (std::uint64_t n = 1; n <= 8; ++n) {
    auto found = std::ranges::find(desk.channels, n, &ChannelConfig::id);
    slots.push_back(found != desk.channels.end() ? std::move(*found) : default_channel(n));
  }
  for (auto& channel : slots)
    if (core::is_blank(channel.name)) channel.name = "CAM " + std::to_string(channel.id);
  desk.channels = std::move(slots);
  desk.viewMode = normalize_view_mode(desk.viewMode);
  desk.speeds = clamp_speeds(desk.speeds);
  return desk;
}

Speeds clamp_speeds(Speeds speeds) {
  return {std::clamp(speeds.pan, 1, 24), std::clamp(speeds.tilt, 1, 23), std::clamp(speeds.zoom, 1, 7)};
}

std::string normalize_view_mode(std::string_view mode) {
  static constexpr std::array<std::string_view, 4> kept{"eight", "ndi", "ndiGrid1", "ndiGrid2"};
  return std::ranges::find(kept, mode) != kept.end() ? std::string(mode) : std::string("four");
}

}  // namespace tavrin::desk
