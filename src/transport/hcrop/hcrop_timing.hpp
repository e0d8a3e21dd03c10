// The time limits of a camcorder session; tests pass shorter ones.
#pragma once
#include <chrono>

#include "transport/hcrop/hcrop_telemetry.hpp"

namespace tavrin::transport {

struct HcropTiming {
  using Duration = std::chrono::steady_clock::duration;
  // The TCP connection, name look-up included.
  Duration connect = std::chrono::seconds(4);
  // The waits of the log-in, from the end of the message's write: the
  // challenge, the answer to the digest, the session opening.
  Duration challenge = std::chrono::seconds(3);
  Duration login_answer = std::chrono::seconds(3);
  Duration session_open = std::chrono::seconds(4);
  // After a challenge or session-open attempt that got no answer.
  Duration retry_pause = std::chrono::seconds(2);
  // Between attempts to bind the telemetry port.
  Duration bind_pause = std::chrono::milliseconds(600);
  // One message's write; a camera that stops reading must not hold the
  // connection lock for ever.
  Duration write = std::chrono::seconds(3);
  // A value query's reply.
  Duration query = std::chrono::milliseconds(1500);
  // From one keep-alive to the next.
  Duration keepalive = std::chrono::seconds(8);
  HcropTelemetryTiming telemetry;
};

}  // namespace tavrin::transport
