/*
 * Checks that reply_time_ms gives milliseconds since the system clock's epoch, and 0 for the epoch
 * itself or any earlier time.
 */
#include "channel/readings/reply_time.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrin::channel {
namespace {

TEST(ReplyTime, MillisecondsSince1970AndNoneForAnEarlierClock) {
  using std::chrono::milliseconds;
  using std::chrono::system_clock;
  struct Case {
    system_clock::time_point at;
    std::uint64_t expected;
  };
  const system_clock::time_point epoch{};
  // Times from one millisecond on keep their exact count. The epoch, one millisecond before it and
  // a year before it all give 0.
  for (const Case& c : {Case{epoch + milliseconds(1'700'000'000'123), 1'700'000'000'123u},
                        Case{epoch + milliseconds(1), 1u}, Case{epoch, 0u}, Case{epoch - milliseconds(1), 0u},
                        Case{epoch - std::chrono::hours(24 * 365), 0u}}) {
    EXPECT_EQ(reply_time_ms(c.at), c.expected) << c.at.time_since_epoch().count();
  }
}

}  // namespace
}  // namespace tavrin::channel
