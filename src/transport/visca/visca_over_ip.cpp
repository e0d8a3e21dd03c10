/*
 * Builds and reads the 8-byte VISCA-over-IP header that wraps a VISCA message in a UDP datagram.
 * encapsulate_visca writes the type code, payload length and sequence number big-endian in front
 * of the payload. read_visca_ip_datagram parses them back and sorts each datagram as a message for
 * the awaited sequence number, a stale one, or an ignored one.
 */
#include "transport/visca/visca_over_ip.hpp"

#include "core/big_endian.hpp"

#include <algorithm>
#include <array>

namespace tavrin::transport {

std::uint16_t visca_payload_type_code(ViscaPayloadType type) {
  static constexpr std::array<std::uint16_t, 6> kCodes{0x0100, 0x0110, 0x0111, 0x0120, 0x0200, 0x0201};
  // The enum's values index this table, so the enum order and the table order must match.
  return kCodes[static_cast<std::size_t>(type)];
}

std::vector<std::uint8_t> encapsulate_visca(std::span<const std::uint8_t> payload, std::uint32_t sequence,
                                            ViscaPayloadType type) {
  const std::uint16_t code = visca_payload_type_code(type);
  // A payload longer than 65535 bytes keeps only the low 16 bits of its length.
  const auto length = static_cast<std::uint16_t>(payload.size());
  std::vector<std::uint8_t> datagram(kViscaIpHeaderSize + payload.size());
  datagram[0] = static_cast<std::uint8_t>(code >> 8);
  datagram[1] = static_cast<std::uint8_t>(code);
  datagram[2] = static_cast<std::uint8_t>(length >> 8);
  datagram[3] = static_cast<std::uint8_t>(length);
  datagram[4] = static_cast<std::uint8_t>(sequence >> 24);
  datagram[5] = static_cast<std::uint8_t>(sequence >> 16);
  datagram[6] = static_cast<std::uint8_t>(sequence >> 8);
  datagram[7] = static_cast<std::uint8_t>(sequence);
  std::copy(payload.begin(), payload.end(), datagram.begin() + kViscaIpHeaderSize);
  return datagram;
}

ViscaIpDatagram read_visca_ip_datagram(std::span<const std::uint8_t> datagram, std::uint32_t expected_sequence) {
  ViscaIpDatagram result;
  if (datagram.size() < kViscaIpHeaderSize) return result;
  const std::uint16_t type = core::big_endian_u16(datagram, 0);
  const std::size_t length = core::big_endian_u16(datagram, 2);
  result.sequence = core::big_endian_u32(datagram, 4);
  switch (type) {
    case 0x0100:
    case 0x0110:
    case 0x0111:
    case 0x0120:
    case 0x0200:
      break;
    default:  // control replies (02 01) and unknown types carry nothing for an exchange
      return result;
  }
  // Example: a 20-byte datagram whose header says 30 gives a 12-byte payload; one whose header
  // says 5 gives 5 bytes.
  result.payload = datagram.subspan(kViscaIpHeaderSize, std::min(datagram.size() - kViscaIpHeaderSize, length));
  result.kind = result.sequence == expected_sequence ? ViscaIpDatagram::Kind::Message : ViscaIpDatagram::Kind::Stale;
  return result;
}

}  // namespace tavrin::transport
