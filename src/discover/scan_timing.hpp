// The time limits of one network scan.
#pragma once
#include <chrono>

namespace tavrin::discover {

struct ScanTiming {
  // A TCP probe's connect, and the HTTP probe's name lookup and connect.
  std::chrono::steady_clock::duration connect = std::chrono::milliseconds(350);
  // The answer to the VISCA version inquiry, over UDP or TCP.
  std::chrono::steady_clock::duration visca_reply = std::chrono::milliseconds(450);
  // The camcorder's log-in challenge, and the sending of the log-in.
  std::chrono::steady_clock::duration hcrop_reply = std::chrono::milliseconds(900);
  // One HTTP probe request, answer included.
  std::chrono::steady_clock::duration http_request = std::chrono::milliseconds(1500);
  // Between the two WS-Discovery Probe sends ...
  std::chrono::steady_clock::duration ws_discovery_resend = std::chrono::milliseconds(250);
  // ... and the listening for answers after the second.
  std::chrono::steady_clock::duration ws_discovery_listen = std::chrono::milliseconds(2500);
};

}  // namespace tavrin::discover
