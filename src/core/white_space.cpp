/*
 * Scans code points forward from the start and backward from the end. Each side stops at the first
 * code point that is not white space or does not decode.
 */
#include "core/white_space.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavrin::core {

std::string_view trim_white_space(std::string_view text) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(s, next, length, c);
    // A negative c marks an ill-formed sequence.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    // Passing begin as the lower bound keeps the backward scan out of bytes the front trim already
    // passed.
    U8_PREV(s, begin, previous, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace tavrin::core
