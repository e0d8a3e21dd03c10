// The 49 desk controls a MIDI message can be bound to, in catalogue order:
// the order of the settings dialog and the order in which an incoming message
// is matched.
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace tavrin::midi {

inline constexpr std::size_t kMidiControlCount = 49;

// Catalogue indexes with a role of their own; preset1..preset16 follow at
// kPreset1, storePreset1..storePreset16 at kStorePreset1.
enum MidiControlKey : std::size_t {
  kPanAxis = 0,
  kTiltAxis = 1,
  kZoomAxis = 2,
  kFocusAxis = 3,
  kFocusPosition = 4,
  kZoomPosition = 5,
  kPanLeft = 6,
  kPanRight = 7,
  kTiltUp = 8,
  kTiltDown = 9,
  kZoomTele = 10,
  kZoomWide = 11,
  kFocusNear = 12,
  kFocusFar = 13,
  kHome = 14,
  kOnePushAutoFocus = 15,
  kToggleAutoFocus = 16,
  kPreset1 = 17,
  kStorePreset1 = 33,
};

struct MidiCatalogueEntry {
  std::string key;
  std::string label;
  std::string group;
  std::string hint;
  bool operator==(const MidiCatalogueEntry&) const = default;
};

// Every entry in catalogue order.
const std::array<MidiCatalogueEntry, kMidiControlCount>& midi_catalogue();

}  // namespace tavrin::midi
