// One camera action on one channel: what every operator input becomes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavrin::channel {

// In their fixed order; the number of a type is its place here.
enum class ActionType : std::uint8_t {
  SetExposureAuto,
  SetBacklight,
  SetFlicker,
  SetExposureCompensation,
  SetShutter,
  NudgeShutter,
  SetExposureTime,
  SetIris,
  SetIso,
  NudgeIso,
  SetGainAuto,
  SetWbMode,
  SetWbChannel,
  OnePushWb,
  SetRedGain,
  SetBlueGain,
  SetColorTemperature,
  NudgeColorTemperature,
  SetFocusAuto,
  SetFocusPosition,
  StepFocus,
  OnePushAf,
  SetBrightness,
  SetContrast,
  SetSaturation,
  SetSharpness,
  SetHue,
  SetImageStyle,
  SetZoom,
  ZoomDrive,
  FocusDrive,
  DrivePanTilt,
  ConfirmPtzSpeed,
  Home,
  RecallPreset,
  StorePreset,
  ClearPreset,
  SetRecording,
  SetOrientation,
  SetAiTracking,
  SetTrackMode,
  SetTrackSpeed,
  SetAutoZoom,
  SetOnlyMe,
  SetInteracting,
};

inline constexpr std::size_t kActionTypeCount = 45;

// Continuous zoom: direction -1, 0 (stop) or 1, and speed.
struct ZoomDrive {
  std::int32_t direction = 0;
  std::int32_t speed = 0;
  bool operator==(const ZoomDrive&) const = default;
};

// Continuous focus, the same way.
struct FocusDrive {
  std::int32_t direction = 0;
  std::int32_t speed = 0;
  bool operator==(const FocusDrive&) const = default;
};

// Continuous pan and tilt: "up", "down", "left", "right", "upLeft",
// "upRight", "downLeft", "downRight" or "stop", with the two speeds.
struct DrivePanTilt {
  std::string direction;
  std::int32_t pan = 0;
  std::int32_t tilt = 0;
  bool operator==(const DrivePanTilt&) const = default;
};

// What an action type carries; the order is that of ActionValue's alternatives.
enum class ActionValueKind : std::uint8_t { None, Bool, Int, Float, Text, ZoomDrive, FocusDrive, DrivePanTilt };

using ActionValue = std::variant<std::monostate, bool, std::int32_t, double, std::string, ZoomDrive, FocusDrive,
                                 DrivePanTilt>;

// An action holds the value alternative its type's kind names.
struct Action {
  ActionType type = ActionType::Home;
  ActionValue value;
  bool operator==(const Action&) const = default;
};

struct ActionTypeInfo {
  std::string_view name;       // the JSON name, "setExposureAuto"
  std::string_view type_name;  // the upper camel case name, "SetExposureAuto"
  ActionValueKind value;
};

// Every type in order.
const std::array<ActionTypeInfo, kActionTypeCount>& action_types();
const ActionTypeInfo& action_type_info(ActionType type);

}  // namespace tavrin::channel
