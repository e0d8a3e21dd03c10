// The time limits of one ONVIF SOAP call.
#pragma once
#include <chrono>

namespace tavrin::transport {

struct OnvifRequestTiming {
  // The answer's head must arrive within this ("No reply from camera") ...
  std::chrono::steady_clock::duration head = std::chrono::seconds(3);
  // ... and the whole answer within this ("Unreadable reply").
  std::chrono::steady_clock::duration answer = std::chrono::seconds(6);
};

}  // namespace tavrin::transport
