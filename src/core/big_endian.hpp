// Big-endian numbers in protocol bytes. The caller has checked that the bytes
// are there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrin::core {

// The two bytes at `at`, the first the high one.
inline std::uint16_t big_endian_u16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// The four bytes at `at`, the first the highest.
inline std::uint32_t big_endian_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{big_endian_u16(bytes, at)} << 16 | big_endian_u16(bytes, at + 2);
}

}  // namespace tavrin::core
