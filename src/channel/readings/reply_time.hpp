// The time a camera's reply is recorded with.
#pragma once
#include <cstdint>

namespace tavrin::channel {

// Milliseconds since 1970-01-01 UTC by the system clock; 0 for an earlier clock.
std::uint64_t reply_time_ms();

}  // namespace tavrin::channel
