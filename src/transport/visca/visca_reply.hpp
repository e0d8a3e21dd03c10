// Camera replies to VISCA packets, and why an exchange failed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tavrin::transport {

// Acknowledgement (y4 with the socket number in the low nibble).
struct ViscaAck {
  std::uint8_t socket = 0;
  bool operator==(const ViscaAck&) const = default;
};
// Completion (y5): the message from its third byte on, every FF left out.
struct ViscaCompletion {
  std::vector<std::uint8_t> payload;
  bool operator==(const ViscaCompletion&) const = default;
};
// Error (y6) with the camera's error code, its third byte.
struct ViscaErrorReply {
  std::uint8_t code = 0;
  bool operator==(const ViscaErrorReply&) const = default;
};
// Anything else, as it came.
struct ViscaRaw {
  std::vector<std::uint8_t> bytes;
  bool operator==(const ViscaRaw&) const = default;
};

using ViscaReply = std::variant<ViscaAck, ViscaCompletion, ViscaErrorReply, ViscaRaw>;

// Classifies one message, from its first byte up to and including FF. Accepts
// any bytes: what it cannot classify is Raw. The first byte is not examined.
ViscaReply parse_visca_reply(std::span<const std::uint8_t> message);

// Why an exchange failed.
struct ViscaError {
  enum class Kind : std::uint8_t { NotConnected, NoReply, Camera, Malformed };
  Kind kind = Kind::NoReply;
  std::uint8_t code = 0;  // the camera's error code, for Camera only

  static ViscaError not_connected() { return {Kind::NotConnected, 0}; }
  static ViscaError no_reply() { return {Kind::NoReply, 0}; }
  static ViscaError camera(std::uint8_t code) { return {Kind::Camera, code}; }
  static ViscaError malformed() { return {Kind::Malformed, 0}; }
  bool operator==(const ViscaError&) const = default;
};

// "Not connected", "No reply from camera", the camera error's text, or
// "Malformed reply".
std::string format_visca_error(const ViscaError& error);

}  // namespace tavrin::transport
