/*
 * Checks the size, the final FF and the absence of any earlier FF before copying the bytes into a
 * fixed 16-byte packet; the first check that fails names the reason.
 */
#include "transport/visca/visca_packet.hpp"

#include <algorithm>

namespace tavrin::transport {

core::Result<ViscaPacket> ViscaPacket::from_bytes(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMinSize || bytes.size() > kMaxSize)
    return core::fail("A VISCA packet holds 3 to 16 bytes");
  if (bytes.back() != kTerminator) return core::fail("A VISCA packet must end with FF");
  if (std::find(bytes.begin(), bytes.end() - 1, kTerminator) != bytes.end() - 1)
    return core::fail("A VISCA packet may hold the byte FF only at its end");
  ViscaPacket packet;
  std::copy(bytes.begin(), bytes.end(), packet.data_.begin());
  packet.size_ = static_cast<std::uint8_t>(bytes.size());
  return packet;
}

}  // namespace tavrin::transport
