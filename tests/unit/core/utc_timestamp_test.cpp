/*
 * Tests format_utc_timestamp, which writes a time as UTC with whole seconds in the form
 * YYYY-MM-DDTHH:MM:SSZ.
 */
#include "core/utc_timestamp.hpp"

#include <gtest/gtest.h>

namespace tavrin::core {
namespace {

using namespace std::chrono;

// Times before 1970 clamp to the epoch. The cases cover the leap days of 2000 and 2024, the second
// on each side of a leap-day midnight, and the last second of 9999.
TEST(FormatUtcTimestamp, CalendarDates) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {-1, "1970-01-01T00:00:00Z"},  // before 1970
      {951782400, "2000-02-29T00:00:00Z"},
      {1709251199, "2024-02-29T23:59:59Z"},
      {1709251200, "2024-03-01T00:00:00Z"},
      {1740852249, "2025-03-01T18:04:09Z"},
      {4102444800, "2100-01-01T00:00:00Z"},
      {253402300799, "9999-12-31T23:59:59Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_utc_timestamp(sys_seconds(seconds(c.seconds))), c.text);
}

TEST(FormatUtcTimestamp, DropsTheFractionAndReadsTheGivenClock) {
  const auto time = system_clock::time_point(seconds(1709251199) + milliseconds(999));
  // The overload taking a clock function reads the time from it. -1ms clamps to the epoch like any
  // earlier time.
  EXPECT_EQ(format_utc_timestamp([] { return system_clock::time_point(milliseconds(-1)); }), "1970-01-01T00:00:00Z");
  // 999 ms is dropped, not rounded, so the day stays 29 February.
  EXPECT_EQ(format_utc_timestamp([time] { return time; }), "2024-02-29T23:59:59Z");
  // The default reads the system clock, and the format always has 20 characters.
  EXPECT_EQ(format_utc_timestamp().size(), 20u);
}

}  // namespace
}  // namespace tavrin::core
