// OSC 1.0 messages with integer arguments, as OBSBOT cameras take them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::transport {

struct OscMessage {
  std::string address;
  std::vector<std::int32_t> arguments;
};

// The port OBSBOT cameras take OSC messages on.
inline constexpr std::uint16_t kOscCameraPort = 57110;

// Addresses are a prefix and a method joined as they are.
inline constexpr std::string_view kOscTailAirPrefix = "/OBSBOT/Camera/TailAir";
inline constexpr std::string_view kOscWebCamGeneralPrefix = "/OBSBOT/WebCam/General";
inline constexpr std::string_view kOscSetRecording = "/SetRecording";
inline constexpr std::string_view kOscSetIso = "/SetISO";

// The text followed by 1 to 4 NUL bytes, making a multiple of 4 bytes.
std::vector<std::uint8_t> pad_osc_string(std::string_view text);

// One datagram: padded address, padded type tags (",i..."), then each argument
// as 4 bytes big-endian.
std::vector<std::uint8_t> encode_osc_message(const OscMessage& message);

}  // namespace tavrin::transport
