/*
 * Builds the 49-entry catalogue of bindable controls once. The 17 fixed entries come from a
 * constexpr table. Then 16 preset-recall entries and 16 preset-store entries are generated by
 * number. The static_asserts tie the table size and both preset runs to the MidiControlKey
 * indexes, so a size mismatch does not compile.
 */
#include "midi/midi_catalogue.hpp"

namespace tavrin::midi {

namespace {

constexpr std::string_view kKnobCentre = "knob \u2014 centre stops";
constexpr std::string_view kFaderTravel = "fader \u2014 full travel";
constexpr std::string_view kButtonHeld = "button \u2014 held";
constexpr std::string_view kButton = "button";
constexpr std::string_view kPanTilt = "Pan / Tilt";
constexpr std::string_view kZoom = "Zoom";
constexpr std::string_view kFocus = "Focus";

struct FixedEntry {
  std::string_view key, label, group, hint;
};

// Rows are written to the catalogue in table order, so this order must match MidiControlKey 0..16;
// the static_assert checks only the count.
constexpr FixedEntry kFixedEntries[] = {
    {"panAxis", "Pan axis", kPanTilt, kKnobCentre},
    {"tiltAxis", "Tilt axis", kPanTilt, kKnobCentre},
    {"zoomAxis", "Zoom axis", kZoom, kKnobCentre},
    {"focusAxis", "Focus axis", kFocus, kKnobCentre},
    {"focusPosition", "Focus position", kFocus, kFaderTravel},
    {"zoomPosition", "Zoom position", kZoom, kFaderTravel},
    {"panLeft", "Pan left", kPanTilt, kButtonHeld},
    {"panRight", "Pan right", kPanTilt, kButtonHeld},
    {"tiltUp", "Tilt up", kPanTilt, kButtonHeld},
    {"tiltDown", "Tilt down", kPanTilt, kButtonHeld},
    {"zoomTele", "Zoom tele", kZoom, kButtonHeld},
    {"zoomWide", "Zoom wide", kZoom, kButtonHeld},
    {"focusNear", "Focus near", kFocus, kButtonHeld},
    {"focusFar", "Focus far", kFocus, kButtonHeld},
    {"home", "Home", kPanTilt, kButton},
    {"onePushAutoFocus", "One-push AF", kFocus, kButton},
    {"toggleAutoFocus", "Auto focus on/off", kFocus, kButton},
};
static_assert(std::size(kFixedEntries) == kPreset1);

constexpr std::size_t kPresetCount = 16;
// 17 + 16 = 33 for kStorePreset1, and 33 + 16 = 49 for the total.
static_assert(kStorePreset1 == kPreset1 + kPresetCount && kMidiControlCount == kStorePreset1 + kPresetCount);

std::array<MidiCatalogueEntry, kMidiControlCount> build_catalogue() {
  std::array<MidiCatalogueEntry, kMidiControlCount> out;
  std::size_t i = 0;
  for (const auto& e : kFixedEntries)
    out[i++] = {std::string(e.key), std::string(e.label), std::string(e.group), std::string(e.hint)};
  for (std::size_t n = 1; n <= kPresetCount; ++n)
    out[i++] = {"preset" + std::to_string(n), "Preset " + std::to_string(n), "Presets", std::string(kButton)};
  for (std::size_t n = 1; n <= kPresetCount; ++n)
    out[i++] = {"storePreset" + std::to_string(n), "Store " + std::to_string(n), "Store Presets",
                "button \u2014 overwrites"};
  return out;
}

}  // namespace

const std::array<MidiCatalogueEntry, kMidiControlCount>& midi_catalogue() {
  // A function-local static is built on the first call with thread-safe initialisation; every call
  // returns the same array.
  static const auto catalogue = build_catalogue();
  return catalogue;
}

}  // namespace tavrin::midi
