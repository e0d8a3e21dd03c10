// The time figures a channel is built with: its reconnect back-off and the
// limits of its sessions, sends, sequences, recalls and recording.
#pragma once
#include "channel/aw_timing.hpp"
#include "channel/recall_timing.hpp"
#include "channel/record_status_timing.hpp"
#include "channel/recording_timing.hpp"
#include "channel/send_timing.hpp"
#include "channel/sequence_timing.hpp"
#include "channel/session_timing.hpp"
#include "channel/visca_session_timing.hpp"

#include <chrono>

namespace tavrin::channel {

// The channel session's reconnect back-off: the first wait after a failed
// attempt, doubled after each further one up to the longest.
struct ChannelTiming {
  std::chrono::steady_clock::duration first_reconnect_delay = std::chrono::seconds(5);
  std::chrono::steady_clock::duration longest_reconnect_delay = std::chrono::seconds(60);
  OnvifSessionTiming onvif;
  HcropSessionTiming hcrop;
  SendTiming send;
  AwTiming aw;
  SequenceTiming sequences;
  RecallTiming recall;
  RecordingTiming recording;
  RecordStatusTiming record_status;
  ViscaSessionTiming visca;
};

// The wait after `delay`: doubled, at most the longest.
std::chrono::steady_clock::duration next_reconnect_delay(std::chrono::steady_clock::duration delay,
                                                         const ChannelTiming& timing);

}  // namespace tavrin::channel
