/*
 * Holds the fixed table that gives each action type its JSON name, its upper camel case name and
 * the kind of value it carries, with a lookup by type. Rows follow ActionType's order, so a type's
 * numeric value indexes its row directly. Adding or reordering a type needs the same change here.
 * Too many rows fail to compile, but too few leave value-initialised entries at the end of the
 * array.
 */
#include "channel/action.hpp"

namespace tavrin::channel {

namespace {

using K = ActionValueKind;

// Each row's kind decides which ActionValue alternative the JSON reader builds for that type. For
// example, setZoom reads a double, the three drives read records, and None types such as home hold
// std::monostate.
constexpr std::array<ActionTypeInfo, kActionTypeCount> kActionTypes{{
    {"setExposureAuto", "SetExposureAuto", K::Bool},
    {"setBacklight", "SetBacklight", K::Bool},
    {"setFlicker", "SetFlicker", K::Int},
    {"setExposureCompensation", "SetExposureCompensation", K::Int},
    {"setShutter", "SetShutter", K::Int},
    {"nudgeShutter", "NudgeShutter", K::Bool},
    {"setExposureTime", "SetExposureTime", K::Int},
    {"setIris", "SetIris", K::Int},
    {"setIso", "SetIso", K::Int},
    {"nudgeIso", "NudgeIso", K::Bool},
    {"setGainAuto", "SetGainAuto", K::Bool},
    {"setWbMode", "SetWbMode", K::Int},
    {"setWbChannel", "SetWbChannel", K::Text},
    {"onePushWb", "OnePushWb", K::None},
    {"setRedGain", "SetRedGain", K::Int},
    {"setBlueGain", "SetBlueGain", K::Int},
    {"setColorTemperature", "SetColorTemperature", K::Int},
    {"nudgeColorTemperature", "NudgeColorTemperature", K::Bool},
    {"setFocusAuto", "SetFocusAuto", K::Bool},
    {"setFocusPosition", "SetFocusPosition", K::Int},
    {"stepFocus", "StepFocus", K::Bool},
    {"onePushAf", "OnePushAf", K::None},
    {"setBrightness", "SetBrightness", K::Int},
    {"setContrast", "SetContrast", K::Int},
    {"setSaturation", "SetSaturation", K::Int},
    {"setSharpness", "SetSharpness", K::Int},
    {"setHue", "SetHue", K::Int},
    {"setImageStyle", "SetImageStyle", K::Int},
    {"setZoom", "SetZoom", K::Float},
    {"zoomDrive", "ZoomDrive", K::ZoomDrive},
    {"focusDrive", "FocusDrive", K::FocusDrive},
    {"drivePanTilt", "DrivePanTilt", K::DrivePanTilt},
    {"confirmPtzSpeed", "ConfirmPtzSpeed", K::None},
    {"home", "Home", K::None},
    {"recallPreset", "RecallPreset", K::Int},
    {"storePreset", "StorePreset", K::Int},
    {"clearPreset", "ClearPreset", K::Int},
    {"setRecording", "SetRecording", K::Bool},
    {"setOrientation", "SetOrientation", K::Int},
    {"setAiTracking", "SetAiTracking", K::Bool},
    {"setTrackMode", "SetTrackMode", K::Int},
    {"setTrackSpeed", "SetTrackSpeed", K::Int},
    {"setAutoZoom", "SetAutoZoom", K::Int},
    {"setOnlyMe", "SetOnlyMe", K::Bool},
    {"setInteracting", "SetInteracting", K::Bool},
}};

}  // namespace

// The JSON reader builds its name list from this array in the same order, so a matched index is
// also the type.
const std::array<ActionTypeInfo, kActionTypeCount>& action_types() { return kActionTypes; }

// There is no bounds check: type must be one of the enumerators, because the cast goes straight
// into the array index.
const ActionTypeInfo& action_type_info(ActionType type) { return kActionTypes[static_cast<std::size_t>(type)]; }

}  // namespace tavrin::channel
