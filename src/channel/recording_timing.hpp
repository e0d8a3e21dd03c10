// The time figures of a camera recording switch.
#pragma once
#include <chrono>

namespace tavrin::channel {

struct RecordingTiming {
  // A Tail 2's recording request may take this long, answer included ...
  std::chrono::steady_clock::duration request = std::chrono::seconds(4);
  // ... and the camera's own recording reports leave isRecording alone for
  // this long after the request starts.
  std::chrono::steady_clock::duration hold = std::chrono::seconds(3);
};

}  // namespace tavrin::channel
