// A show file: a whole desk as the operator saves it under a name of their own
// (extension "qx"). It carries a format number and no passwords and no
// control-port settings; optional entries are absent rather than empty.
#pragma once
#include "desk/desk.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrin::desk {

// The format this build writes; a show of a higher format is refused on opening.
inline constexpr std::uint32_t kShowFormatVersion = 1;

// The show file extension, without its dot.
inline constexpr std::string_view kShowExtension = "qx";

struct ShowSpeeds {
  std::int32_t pan = 0;
  std::int32_t tilt = 0;
  std::int32_t zoom = 0;
  bool operator==(const ShowSpeeds&) const = default;
};

// The tally source without its password.
struct ShowTally {
  TallyKind kind = TallyKind::None;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const ShowTally&) const = default;
};

// One channel; the five fields up to isEnabled are required on reading. There
// is no password.
struct ShowChannel {
  std::uint64_t id = 0;
  std::string name;
  std::string host;
  std::uint16_t port = 0;
  bool isEnabled = false;
  std::optional<std::string> tallyKey;
  std::optional<MidiBinding> midiBinding;
  std::optional<bool> isRecordArmed;
  std::optional<ProtocolKind> protocolKind;
  std::optional<ViscaTransport> viscaTransport;
  std::optional<std::string> username;
  std::optional<std::string> ndiSource;
  std::optional<std::map<std::int32_t, bool>> presetTracking;
  std::optional<std::map<std::int32_t, std::int32_t>> presetFocus;
  std::optional<std::map<std::int32_t, PresetAdvancedTracking>> presetAdvancedTracking;
  std::optional<std::set<std::int32_t>> presetStored;
  std::optional<std::map<std::int32_t, PresetExposure>> presetExposure;
  std::optional<bool> isExpRecallEnabled;
  bool operator==(const ShowChannel&) const = default;
};

// The whole document; the six fields up to viewMode are required on reading.
struct ShowFile {
  std::uint32_t version = 0;
  std::string savedAt;
  std::string appVersion;
  std::vector<ShowChannel> channels;
  ShowTally tally;
  std::string viewMode;
  std::optional<MidiControlMap> midiMap;
  std::optional<ShowSpeeds> speeds;
  std::optional<CameraState> cameraState;
  std::optional<double> presetTrackingDelay;
  bool operator==(const ShowFile&) const = default;
};

}  // namespace tavrin::desk
