// The desk: the whole persisted configuration of the application, as plain
// values. Fields are declared in the order both JSON writers write them and the
// array form of each record lists them.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrin::desk {

enum class ProtocolKind : std::uint8_t {
  ObsbotTail2 = 0,
  GenericVisca = 1,
  PanasonicAW = 2,
  KatoVision = 3,
  Onvif = 4,
  ObsbotTailAir = 5,
  PanasonicHcRop = 6,
};

enum class ViscaTransport : std::uint8_t { EncapsulatedUDP = 0, RawTCP = 1, RawUDP = 2 };

enum class TallyKind : std::uint8_t { None = 0, Relvo = 1, VMix = 2, Obs = 3, Atem = 4 };

enum class MidiBindingKind : std::uint8_t { Note = 0, ControlChange = 1 };

struct Speeds {
  std::int32_t pan = 12;   // 1..24 after normalisation
  std::int32_t tilt = 10;  // 1..23
  std::int32_t zoom = 4;   // 1..7
  bool operator==(const Speeds&) const = default;
};

struct TallyConfig {
  TallyKind kind = TallyKind::None;
  std::string host;
  std::uint16_t port = 8099;
  std::string password;  // plain in memory; sealed in desk.json
  bool operator==(const TallyConfig&) const = default;
};

struct MidiBinding {
  MidiBindingKind kind = MidiBindingKind::Note;
  std::uint8_t channel = 0;  // counted from 0
  std::uint8_t number = 0;   // controller or note number
  bool operator==(const MidiBinding&) const = default;
};

struct MidiControlMap {
  // Catalogue key of a desk function -> the MIDI message bound to it.
  std::map<std::string, MidiBinding> bindings;
  bool operator==(const MidiControlMap&) const = default;
};

struct ControlConfig {
  bool enabled = true;
  std::uint16_t port = 9110;
  bool operator==(const ControlConfig&) const = default;
};

// The exposure settings a preset keeps: the first fields of a camera's settings.
struct ExposureSettings {
  bool exposureAuto = false;
  std::int32_t shutterCode = 0;
  std::int32_t iso = 0;
  std::int32_t exposureCompensation = 0;
  bool backlight = false;
  std::int32_t flicker = 0;
  bool operator==(const ExposureSettings&) const = default;
};

using PresetExposure = ExposureSettings;

// A camera's picture: its exposure, white balance, focus and image settings.
// The stored camera state keeps these per camera, and a channel's cached
// state holds them as they stand on the camera.
struct CameraSettings : ExposureSettings {
  std::int32_t wbMode = 0;
  std::int32_t colorTemperature = 0;
  std::int32_t redGain = 0;
  std::int32_t blueGain = 0;
  std::int32_t rbRed = 18;
  std::int32_t rbBlue = 18;
  bool focusAuto = false;
  std::int32_t focusPosition = 0;
  std::int32_t imageStyle = 0;
  std::int32_t brightness = 0;
  std::int32_t contrast = 0;
  std::int32_t saturation = 0;
  std::int32_t sharpness = 0;
  std::int32_t hue = 0;
  bool operator==(const CameraSettings&) const = default;
};

struct StoredCamera {
  std::uint64_t id = 0;  // channel number 1..8
  std::string name;
  CameraSettings settings;
  bool operator==(const StoredCamera&) const = default;
};

struct CameraState {
  std::string takenAt;  // UTC, e.g. 2025-03-01T18:04:09Z
  std::vector<StoredCamera> cameras;
  bool operator==(const CameraState&) const = default;
};

struct PresetAdvancedTracking {
  bool onlyMe = false;
  std::int32_t trackMode = 0;
  std::int32_t trackSpeed = 0;
  std::int32_t autoZoom = 0;
  bool operator==(const PresetAdvancedTracking&) const = default;
};

// A default-constructed channel is the default channel for slot 1.
struct ChannelConfig {
  std::uint64_t id = 1;
  std::string name = "CAM 1";
  std::string host;
  std::uint16_t port = 52381;
  bool isEnabled = false;
  bool recordArmed = false;
  ProtocolKind protocolKind = ProtocolKind::ObsbotTail2;
  ViscaTransport viscaTransport = ViscaTransport::EncapsulatedUDP;
  std::string username;
  std::string password;  // plain in memory; sealed in desk.json
  std::string ndiSource;
  std::optional<std::string> tallyKey;
  std::optional<MidiBinding> midiBinding;
  // Keyed by preset number, in ascending order.
  std::map<std::int32_t, bool> presetTracking;
  std::map<std::int32_t, std::int32_t> presetFocus;
  std::map<std::int32_t, PresetAdvancedTracking> presetAdvancedTracking;
  std::set<std::int32_t> presetStored;
  std::map<std::int32_t, PresetExposure> presetExposure;
  bool expRecallEnabled = false;
  bool operator==(const ChannelConfig&) const = default;
};

// The eight default channels, ids 1 to 8.
std::vector<ChannelConfig> build_default_channels();

struct Desk {
  std::vector<ChannelConfig> channels = build_default_channels();
  std::string viewMode = "four";
  Speeds speeds;
  TallyConfig tally;
  MidiControlMap midiMap;
  ControlConfig control;
  std::optional<CameraState> cameraState;
  double presetTrackingDelay = 1.0;  // seconds; always finite
  bool operator==(const Desk&) const = default;
};

// The default channel for slot number n (1..8): "CAM n", everything else default.
ChannelConfig default_channel(std::uint64_t n);

// The default desk: eight default channels, view "four", speeds 12/10/4,
// no tally, no MIDI bindings, control port 9110 enabled, delay 1.0.
Desk desk_default();

// Copies share nothing with their source: every record is held by value.
inline Desk snapshot_desk(const Desk& desk) { return desk; }
inline ChannelConfig clone_channel_config(const ChannelConfig& channel) { return channel; }

}  // namespace tavrin::desk
