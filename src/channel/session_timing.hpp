// The time figures of the ONVIF and camcorder sessions of a channel.
#pragma once
#include "transport/hcrop/hcrop_timing.hpp"
#include "transport/onvif/onvif_timing.hpp"

#include <chrono>
#include <cstdint>

namespace tavrin::channel {

struct OnvifSessionTiming {
  // From the end of one poll cycle to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::seconds(2);
  // The limits of each SOAP call.
  transport::OnvifRequestTiming request;
};

struct HcropSessionTiming {
  // From the end of one poll round to the start of the next.
  std::chrono::steady_clock::duration poll = std::chrono::milliseconds(1800);
  // The longest wait for the log-out; after it the connection is dropped.
  std::chrono::steady_clock::duration logout = std::chrono::seconds(1);
  // How long a changed setting keeps the poll's answers off the state.
  std::chrono::steady_clock::duration hold = std::chrono::milliseconds(2200);
  // How long a focus step runs the focus motor.
  std::chrono::steady_clock::duration focus_step = std::chrono::milliseconds(250);
  // The limits of the camcorder session the channel opens.
  transport::HcropTiming link;
};

}  // namespace tavrin::channel
