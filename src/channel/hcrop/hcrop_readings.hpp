// How one round of the camcorder poll lands in the channel's state: the
// answers to the settings queries, the telemetry record, and the feedback.
#pragma once
#include "channel/channel_state.hpp"
#include "transport/hcrop/hcrop_telemetry.hpp"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tavrin::channel {

// The settings asked in every round, in order.
inline constexpr std::array<std::string_view, 8> hcrop_polled_settings = {"Irs",   "AIrsSw", "WBalSel", "RGain",
                                                                          "BGain", "MPed",   "AFcSw",   "NdFil"};

// Which readings an action is changing, so that the round leaves them alone.
struct HcropSuppression {
  bool red_gain = false;
  bool blue_gain = false;
  bool brightness = false;
  bool focus_mode = false;
};

// One round's input: the answers by setting name, the telemetry record and
// the camera's model name.
struct HcropRound {
  std::map<std::string, std::string, std::less<>> answers;
  transport::HcropTelemetry telemetry;
  std::string model_name;
  HcropSuppression suppression;
};

// "∞" from 1600 m, whole centimetres below 1 m ("45cm"), else metres with
// one decimal ("2.5 m").
std::string hcrop_distance_text(double metres);

// Stores what the round brought and sets its feedback texts; the reply
// statistics are the caller's.
void apply_hcrop_round(ChannelState& state, const HcropRound& round);

}  // namespace tavrin::channel
