/*
 * Converts a system-clock time point to milliseconds since the epoch, with earlier times giving 0.
 */
#include "channel/readings/reply_time.hpp"

namespace tavrin::channel {

std::uint64_t reply_time_ms(std::chrono::system_clock::time_point at) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
  return since_epoch.count() < 0 ? 0 : static_cast<std::uint64_t>(since_epoch.count());
}

}  // namespace tavrin::channel
