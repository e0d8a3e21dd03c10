#include "channel/readings/reply_time.hpp"

#include <chrono>

namespace tavrin::channel {

std::uint64_t reply_time_ms() {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

}  // namespace tavrin::channel
