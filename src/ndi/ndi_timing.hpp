// The waits and time rules of the NDI status task and the audio meters, with
// the clock they read; tests shorten them.
#pragma once
#include <chrono>
#include <functional>

namespace tavrin::ndi {

using NdiClock = std::function<std::chrono::steady_clock::time_point()>;

inline NdiClock steady_now() {
  return [] { return std::chrono::steady_clock::now(); };
}

struct StatusTiming {
  std::chrono::milliseconds pass{500};          // the longest wait between two passes
  std::chrono::milliseconds resend{3000};       // an unchanged status goes out again after more than this
  std::chrono::milliseconds connected{2500};    // a picture younger than this counts as connected
  NdiClock now = steady_now();
};

struct MeterTiming {
  std::chrono::milliseconds cycle{50};          // the pause after each cycle's work
  std::chrono::milliseconds resolve{2000};      // between two source resolutions
  std::chrono::milliseconds fresh{800};         // a level younger than this is shown
  std::chrono::milliseconds capture{200};       // a meter receiver's longest capture wait
  NdiClock now = steady_now();
};

}  // namespace tavrin::ndi
