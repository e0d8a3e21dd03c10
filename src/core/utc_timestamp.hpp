// UTC time stamps such as 2025-03-01T18:04:09Z, which date saved shows and
// stored camera states.
#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace tavrin::core {

// Where the current time comes from; tests give a fixed one.
using UtcClock = std::function<std::chrono::system_clock::time_point()>;

// The system clock.
UtcClock system_utc_clock();

// `time` as year-month-dayThh:mm:ssZ, the year zero-padded to four digits: 20
// characters for every year up to 9999. A time before 1970 counts as
// 1970-01-01T00:00:00Z.
std::string format_utc_timestamp(std::chrono::sys_seconds time);

// The time stamp of `clock`'s current time, the fraction of a second dropped.
std::string format_utc_timestamp(const UtcClock& clock = system_utc_clock());

}  // namespace tavrin::core
