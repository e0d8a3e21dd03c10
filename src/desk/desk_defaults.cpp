// The default channel and the default desk.
#include "desk/desk.hpp"

namespace tavrin::desk {

ChannelConfig default_channel(std::uint64_t n) {
  ChannelConfig channel;
  channel.id = n;
  // Slot 3 gives the name "CAM 3"; every other field keeps its ChannelConfig default.
  channel.name = "CAM " + std::to_string(n);
  return channel;
}

std::vector<ChannelConfig> build_default_channels() {
  std::vector<ChannelConfig> channels;
  for (std::uint64_t n = 1; n <= 8; ++n) channels.push_back(default_channel(n));
  return channels;
}

// Every field takes its member initialiser, eight default channels included.
Desk desk_default() { return Desk{}; }

}  // namespace tavrin::desk
