// The camcorder's camera controls: a setting's word and what is done to it
// ("$Irs:=2000" sets, "$ShtFix:+1" steps, "$Irs:?" asks, "$MedOpeRecSs:t"
// toggles).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::transport {

// The settings the desk sets, steps or switches, by their camera word.
inline constexpr std::string_view kHcropIrisAuto = "AIrsSw";
inline constexpr std::string_view kHcropIris = "Irs";
inline constexpr std::string_view kHcropShutterStep = "ShtFix";
inline constexpr std::string_view kHcropGainStep = "MGain";
inline constexpr std::string_view kHcropWbSelect = "WBalSel";
inline constexpr std::string_view kHcropOnePushWb = "Awb";
inline constexpr std::string_view kHcropRedGain = "RGain";
inline constexpr std::string_view kHcropBlueGain = "BGain";
inline constexpr std::string_view kHcropFocusAuto = "AFcSw";
inline constexpr std::string_view kHcropFocusSpeed = "FcSpd";
inline constexpr std::string_view kHcropPedestal = "MPed";
inline constexpr std::string_view kHcropZoomSpeed = "ZmSpd";
inline constexpr std::string_view kHcropRecording = "MedOpeRecSs";

std::string hcrop_set(std::string_view setting, std::int32_t value);
std::string hcrop_set(std::string_view setting, std::string_view word);
// "On" or "Off".
std::string hcrop_switch(std::string_view setting, bool on);
// One step up (+1) or down (-1).
std::string hcrop_step(std::string_view setting, bool up);
std::string hcrop_ask(std::string_view setting);
std::string hcrop_toggle(std::string_view setting);

// The camcorder's name of a white-balance mode (a desk wbMode value); nothing
// for a mode it has no name for (16, manual R/B, among them).
std::optional<std::string_view> hcrop_wb_mode_word(std::int32_t mode);

}  // namespace tavrin::transport
