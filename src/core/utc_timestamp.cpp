/*
 * Formats system-clock times as UTC stamps by turning seconds since the epoch into a civil date
 * with plain integer arithmetic, with no time zone or C library date calls. The clock overload
 * truncates the clock's time to whole seconds before formatting.
 */
#include "core/utc_timestamp.hpp"

#include <cstdint>
#include <cstdio>

namespace tavrin::core {

UtcClock system_utc_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

std::string format_utc_timestamp(std::chrono::sys_seconds time) {
  const auto since_epoch = time.time_since_epoch().count();
  const std::uint64_t seconds = since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
  // For example, 86399 seconds gives day 0 and second_of_day 86399, which prints as 23:59:59.
  const std::uint64_t days = seconds / 86400;
  const std::uint64_t second_of_day = seconds - days * 86400;

  // Days since 1970-01-01 to a proleptic Gregorian date, in eras of 400 years
  // counted from 0000-03-01 so that the leap day ends each year.
  const std::uint64_t z = days + 719468;
  // Each era holds 146097 days. Tracing day 0: z=719468, era=4, doe=135080, yoe=369, doy=306,
  // mp=10, day=1, month=1 and year=1970.
  const std::uint64_t era = z / 146097;
  const std::uint64_t doe = z - era * 146097;
  // yoe falls in 0..399; the subtracted and added quotients remove leap days at the 4-, 100- and
  // 400-year marks.
  const std::uint64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::uint64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::uint64_t mp = (5 * doy + 2) / 153;
  const std::uint64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::uint64_t month = mp < 10 ? mp + 3 : mp - 9;
  // The counted year begins in March, so January and February fall in the next calendar year.
  const std::uint64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

  char text[64];
  std::snprintf(text, sizeof text, "%04llu-%02llu-%02lluT%02llu:%02llu:%02lluZ", static_cast<unsigned long long>(year),
                static_cast<unsigned long long>(month), static_cast<unsigned long long>(day),
                static_cast<unsigned long long>(second_of_day / 3600),
                static_cast<unsigned long long>(second_of_day % 3600 / 60),
                static_cast<unsigned long long>(second_of_day % 60));
  return text;
}

// floor rounds toward the earlier second, so 0.9 seconds into a second still shows that second.
std::string format_utc_timestamp(const UtcClock& clock) {
  return format_utc_timestamp(std::chrono::floor<std::chrono::seconds>(clock()));
}

}  // namespace tavrin::core
