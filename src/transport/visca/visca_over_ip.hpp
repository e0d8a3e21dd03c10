// The 8-byte VISCA-over-IP header: payload type, payload length, sequence number.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tavrin::transport {

// In table order; the bytes are those of visca_payload_type_code.
enum class ViscaPayloadType : std::uint8_t {
  Command,        // 01 00
  Inquiry,        // 01 10
  Reply,          // 01 11
  DeviceSetting,  // 01 20
  Control,        // 02 00
  ControlReply,   // 02 01
};

inline constexpr std::size_t kViscaIpHeaderSize = 8;

std::uint16_t visca_payload_type_code(ViscaPayloadType type);

// The header (type, big-endian low 16 bits of the length, big-endian sequence
// number) followed by the payload.
std::vector<std::uint8_t> encapsulate_visca(std::span<const std::uint8_t> payload, std::uint32_t sequence,
                                            ViscaPayloadType type);

// One received datagram as a camera link sees it.
struct ViscaIpDatagram {
  enum class Kind : std::uint8_t {
    Message,  // a VISCA message with the expected sequence number
    Stale,    // a VISCA message with another sequence number
    Ignored,  // shorter than the header, a control reply, or an unknown type
  };
  Kind kind = Kind::Ignored;
  std::uint32_t sequence = 0;
  // The payload: at most the header's length, never past the datagram's end.
  std::span<const std::uint8_t> payload;
};

ViscaIpDatagram read_visca_ip_datagram(std::span<const std::uint8_t> datagram, std::uint32_t expected_sequence);

}  // namespace tavrin::transport
