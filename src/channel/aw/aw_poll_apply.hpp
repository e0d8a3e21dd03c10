// Writing one AW poll pass's answers into a channel's cached state.
#pragma once
#include "channel/channel_state.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace tavrin::channel {

// The answers of one pass keyed by the query as sent ("QRS", "QSD:B0", "GZ");
// a query that failed has no entry.
using AwPassAnswers = std::map<std::string, std::string, std::less<>>;

// The camera values the poll keeps in the runtime for the action steps.
struct AwCameraValues {
  std::uint32_t gain_code = 8;     // the last manual gain code
  std::uint32_t shutter_mode = 0;  // selects the shutter step and label tables
  std::uint32_t shutter_step = 0;
};

// The readings whose poll answers are left alone now: those suppressed or
// held, and while a gesture runs also the picture readings it may be changing.
std::set<ReadingKind> aw_held_readings(const ReadingControl& control,
                                       std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Applies the pass to `state` and `values`: every answer that reads as its
// number, unless its reading is held; then counts the pass as one reply
// received at `now_ms` (ms since 1970-01-01 UTC).
void apply_aw_pass(ChannelState& state, AwCameraValues& values, const AwPassAnswers& answers,
                   const std::set<ReadingKind>& held, bool legacy, std::uint64_t now_ms);

}  // namespace tavrin::channel
