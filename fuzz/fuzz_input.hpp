// What every fuzz target shares: the input as text, and a way to cut it into
// the pieces a peer's bytes arrive in.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input cut into pieces of 0..`longest` bytes, each length taken from
// the input itself, as the reads of a stream may cut it.
inline std::vector<std::string> pieces(FuzzedDataProvider& input, std::size_t longest) {
  std::vector<std::string> out;
  while (input.remaining_bytes() > 0) {
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, longest);
    out.push_back(input.ConsumeBytesAsString(length));
  }
  return out;
}

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A broken property of the reader: stops the run so the input is kept.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace tavrin::fuzz
