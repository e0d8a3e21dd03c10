// The time a camera's reply is recorded with.
#pragma once
#include <chrono>
#include <cstdint>

namespace tavrin::channel {

// Milliseconds since 1970-01-01 UTC of `at`, by default the system clock's
// now; 0 for an earlier time.
std::uint64_t reply_time_ms(std::chrono::system_clock::time_point at = std::chrono::system_clock::now());

}  // namespace tavrin::channel
