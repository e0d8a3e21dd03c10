/*
 * Classifies one VISCA reply by the high nibble of its second byte and turns a failed exchange
 * into text to show. Parsing never fails: a message under two bytes, or of an unknown kind, comes
 * back whole as raw bytes.
 */
#include "transport/visca/visca_reply.hpp"

#include <algorithm>
#include <cstdio>

namespace tavrin::transport {

ViscaReply parse_visca_reply(std::span<const std::uint8_t> message) {
  if (message.size() < 2) return ViscaRaw{{message.begin(), message.end()}};
  // For 90 41 FF, 0x41 >> 4 is 4, an acknowledgement from socket 1.
  const std::uint8_t kind = message[1] >> 4;
  switch (kind) {
    case 0x4:
      return ViscaAck{static_cast<std::uint8_t>(message[1] & 0x0F)};
    case 0x5: {
      ViscaCompletion completion;
      completion.payload.reserve(message.size() - 2);
      // For 90 50 02 FF the payload is {02}.
      std::copy_if(message.begin() + 2, message.end(), std::back_inserter(completion.payload),
                   [](std::uint8_t b) { return b != 0xFF; });
      return completion;
    }
    case 0x6:
      // A two-byte error message reports code 0.
      return ViscaErrorReply{message.size() > 2 ? message[2] : std::uint8_t{0}};
    default:
      return ViscaRaw{{message.begin(), message.end()}};
  }
}

std::string format_visca_error(const ViscaError& error) {
  switch (error.kind) {
    case ViscaError::Kind::NotConnected:
      return "Not connected";
    case ViscaError::Kind::NoReply:
      return "No reply from camera";
    case ViscaError::Kind::Malformed:
      return "Malformed reply";
    case ViscaError::Kind::Camera:
      break;
  }
  switch (error.code) {
    case 0x01:
      return "Message length error";
    case 0x02:
      return "Syntax error \u2014 command not supported";
    case 0x03:
      return "Command buffer full";
    case 0x04:
      return "Command cancelled";
    case 0x05:
      return "No such socket";
    case 0x41:
      return "Command not executable in this mode";
    default: {
      // The longest text, "Camera error 0xFF", is 17 characters plus the terminator.
      char text[24];
      std::snprintf(text, sizeof text, "Camera error 0x%02X", error.code);
      return text;
    }
  }
}

}  // namespace tavrin::transport
