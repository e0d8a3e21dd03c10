// The cached state of one camera channel: what the page shows of it and the
// payload of "channel-state".
#pragma once
#include "camera/card.hpp"
#include "desk/desk.hpp"

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::channel {

enum class ChannelStatus : std::uint8_t { Offline = 0, Connecting = 1, Online = 2, Failed = 3 };

// "offline", "connecting", "online", "failed".
std::string_view channel_status_name(ChannelStatus status);

using camera::CardStatus;

struct ChannelDiagnostics {
  std::map<std::string, std::string> feedback;  // reading name -> last text
  std::vector<std::string> unsupported;         // in the order found, each once
  std::uint64_t repliesReceived = 0;
  std::uint64_t requestsFailed = 0;
  std::uint64_t staleReplies = 0;
  double roundTripMs = 0.0;
  std::optional<std::uint64_t> lastReplyAt;  // ms since 1970-01-01 UTC
  std::string lastReplyHex;
  bool operator==(const ChannelDiagnostics&) const = default;
};

// The camera's settings as last read or set, and the channel's link, extra
// exposure readings, position, recording, tracking and diagnostics. A
// default-constructed state is the state of a new channel.
struct ChannelState : desk::CameraSettings {
  ChannelState();

  ChannelStatus status = ChannelStatus::Offline;
  std::string statusDetail;
  std::optional<std::string> lastError;
  std::int32_t exposureTime = 5;
  std::int32_t iris = 13;
  std::int32_t gainRaw = 0;
  double panDegrees = 0.0;
  double tiltDegrees = 0.0;
  double zoomRatio = 1.0;
  std::string wbChannel;
  std::string gainLabel;
  std::string shutterLabel;
  bool awLegacy = false;
  std::string focusLabel;
  bool isRecording = false;
  std::uint32_t recordSeconds = 0;
  std::optional<CardStatus> card;
  std::int32_t orientation = 0;
  bool aiTracking = false;
  std::int32_t trackMode = 0;
  std::int32_t trackSpeed = 2;
  bool trackPanAuto = true;
  std::int32_t trackPanSpeed = 5;
  bool trackPitchAuto = true;
  std::int32_t trackPitchSpeed = 5;
  std::int32_t autoZoom = 0;
  bool onlyMe = false;
  bool convergingShutter = false;
  std::optional<bool> supportsDirectShutter;
  std::optional<std::int32_t> lastPreset;
  ChannelDiagnostics diagnostics;
  bool operator==(const ChannelState&) const = default;
};

nlohmann::ordered_json channel_status_json(ChannelStatus status);
nlohmann::ordered_json card_status_json(const std::optional<CardStatus>& card);
nlohmann::ordered_json to_json(const ChannelDiagnostics& diagnostics);
nlohmann::ordered_json to_json(const ChannelState& state);

// The compact JSON text of the state: 51 keys, the camera's settings among
// the channel's own; a non-finite number is written as null. Never fails.
std::string serialize_channel_state(const ChannelState& state);

}  // namespace tavrin::channel
