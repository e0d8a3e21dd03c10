// A VISCA packet ready for the wire.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/result.hpp"

namespace tavrin::transport {

// One VISCA packet from the controller to a camera: 3 to 16 bytes that end with
// the terminator FF and hold no other FF. A camera ends a packet at the first
// FF it sees, so a value byte of FF would cut the packet short and leave the
// rest to be read as a second, unintended packet; such a packet cannot be made.
class ViscaPacket {
 public:
  static constexpr std::size_t kMinSize = 3;
  static constexpr std::size_t kMaxSize = 16;
  static constexpr std::uint8_t kTerminator = 0xFF;

  // The bytes as a packet, or the text of what keeps them from being one.
  static core::Result<ViscaPacket> from_bytes(std::span<const std::uint8_t> bytes);

  std::span<const std::uint8_t> bytes() const { return {data_.data(), size_}; }
  std::size_t size() const { return size_; }
  std::uint8_t operator[](std::size_t index) const { return data_[index]; }
  // An inquiry (81 09 ...) rather than a command (81 01 ...).
  bool is_inquiry() const { return data_[1] == 0x09; }

  friend bool operator==(const ViscaPacket& a, const ViscaPacket& b) {
    return a.size_ == b.size_ && a.data_ == b.data_;
  }

 private:
  ViscaPacket() = default;
  std::array<std::uint8_t, kMaxSize> data_{};
  std::uint8_t size_ = 0;
};

}  // namespace tavrin::transport
