// The camcorder's UDP telemetry: the heartbeat the desk sends, and the status
// datagrams the camera sends, decoded into the session's telemetry record.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrin::transport {

// Local and remote UDP port of the heartbeat and the status datagrams.
inline constexpr std::uint16_t hcrop_telemetry_port = 49153;
inline constexpr std::array<std::uint8_t, 3> hcrop_heartbeat = {0xFF, 0x01, 0xFF};
// Longest datagram decoded, and the size of the receive buffer.
inline constexpr std::size_t hcrop_datagram_limit = 2048;

// The telemetry task's time limits; tests pass shorter ones.
struct HcropTelemetryTiming {
  // From one heartbeat to the next.
  std::chrono::steady_clock::duration heartbeat = std::chrono::seconds(4);
  // The longest wait for a datagram, so that no heartbeat waits longer.
  std::chrono::steady_clock::duration receive = std::chrono::milliseconds(500);
};

struct HcropTelemetry {
  std::string iris_text;  // "OPEN", "CLOSE" or "F2.8"
  std::string gain_text;  // "ISO800" or "6dB"
  std::string shutter_text;
  std::string nd_text;          // "OFF", "1/16" or "0.25"
  std::string wb_channel_text;  // "A", "B" or "PRE"
  // The last problem ("heartbeat failed: ..." or "UDP 49153 unavailable: ..."); kept until
  // replaced.
  std::optional<std::string> problem;
  std::optional<std::int32_t> red_gain;
  std::optional<std::int32_t> blue_gain;
  std::optional<std::int32_t> master_pedestal;
  double focus_distance = 0.0;  // metres
  double focal_length = 0.0;    // millimetres
  std::uint64_t status_decoded = 0;
  std::uint64_t datagrams_received = 0;
  std::uint64_t last_datagram_length = 0;
  std::uint64_t heartbeats_sent = 0;
  std::uint32_t colour_temperature = 0;  // kelvin
  std::optional<bool> answer;            // from the answer datagram (type 0x00): byte 2 is 0 or 1
  std::uint8_t last_datagram_type = 0;
};

// Applies one non-empty datagram that came from the camera, `length` bytes
// long, of which `received` holds what the receive buffer caught: decodes what
// its type and length allow and counts it. A datagram over
// hcrop_datagram_limit is counted with its length but not decoded.
void take_hcrop_datagram(HcropTelemetry& record, std::span<const std::uint8_t> received,
                         std::size_t length);

// The status texts and numbers of a type 0x06 datagram.
std::string hcrop_iris_text(std::uint16_t value);
std::string hcrop_gain_text(std::uint16_t value, bool iso);
std::string hcrop_shutter_text(std::uint8_t mode, std::uint16_t value, std::uint8_t fraction);
std::string hcrop_nd_text(std::uint8_t value, bool density);
double hcrop_focus_distance(std::uint16_t value);
double hcrop_focal_length(std::uint16_t value);
std::uint32_t hcrop_colour_temperature(std::uint8_t high, std::uint8_t low, bool hundreds);

}  // namespace tavrin::transport
