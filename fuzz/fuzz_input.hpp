// What every fuzz target shares: the input as text, and a way to cut it into
// the pieces a peer's bytes arrive in.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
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

// Calls `take` with each text of `input` in turn, cut the way
// FuzzedDataProvider::ConsumeRandomLengthString(`longest`) cuts them: two
// backslashes stand for one, a backslash before any other byte ends the text
// (that byte dropped). Unlike it, one buffer serves every text, instead of a
// fresh one sized for all the bytes left.
template <typename Take>
void for_each_text(std::string_view input, std::size_t longest, Take&& take) {
  std::string text;
  text.reserve(std::min(longest, input.size()));
  std::size_t at = 0;
  while (at < input.size()) {
    text.clear();
    while (text.size() < longest && at < input.size()) {
      char next = input[at++];
      if (next == '\\' && at < input.size()) {
        next = input[at++];
        if (next != '\\') break;
      }
      text += next;
    }
    take(std::string_view(text));
  }
}

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A broken property of the reader: stops the run so the input is kept.
inline void require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace tavrin::fuzz
