// An entry of the control server's update-notice queue: which of the messages
// that control-port clients see may have changed.
#pragma once
#include <cstddef>
#include <variant>

namespace tavrin::control {

// That channel's message may have changed (index 0..7).
struct ChannelChanged {
  std::size_t index = 0;
  bool operator==(const ChannelChanged&) const = default;
};
// Every channel's message may have changed.
struct AllChannelsChanged {
  bool operator==(const AllChannelsChanged&) const = default;
};
// The desk message may have changed.
struct DeskChanged {
  bool operator==(const DeskChanged&) const = default;
};

using UpdateNotice = std::variant<ChannelChanged, AllChannelsChanged, DeskChanged>;

}  // namespace tavrin::control
