/*
 * Splits a byte stream into messages that end in hcrop_message_end and returns each one as valid
 * UTF-8. HcropFramer::push appends every read to pending_, cuts out each complete message with its
 * end tag, and keeps the unfinished rest for the next call. utf8_lossy converts each message to
 * UTF-16 and back with ICU, replacing malformed bytes by U+FFFD.
 */
#include "transport/hcrop_framing.hpp"

#include <unicode/ustring.h>

#include <algorithm>

namespace tavrin::transport {

std::vector<std::string> HcropFramer::push(std::string_view bytes) {
  // An end tag can straddle the previous read: search from just before the new bytes.
  const auto resume = pending_.size() - std::min(pending_.size(), hcrop_message_end.size() - 1);
  pending_.append(bytes);
  std::vector<std::string> messages;
  std::size_t start = 0;
  // Each later search starts at start, the end of the previous message. Messages keep their end
  // tag.
  for (auto end = pending_.find(hcrop_message_end, resume); end != std::string::npos;
       end = pending_.find(hcrop_message_end, start)) {
    const auto cut = end + hcrop_message_end.size();
    messages.push_back(utf8_lossy(std::string_view(pending_).substr(start, cut - start)));
    start = cut;
  }
  // Drops the consumed messages so that pending_ holds only the unfinished one.
  pending_.erase(0, start);
  // An unfinished message longer than hcrop_pending_limit is dropped whole, and later bytes start
  // a fresh message.
  if (pending_.size() > hcrop_pending_limit) pending_.clear();
  return messages;
}

std::string utf8_lossy(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  // The first call only measures the UTF-16 length. With a null buffer, U_BUFFER_OVERFLOW_ERROR is
  // the expected status, and any other failure gives an empty string.
  u_strFromUTF8WithSub(nullptr, 0, &units, bytes.data(), static_cast<int32_t>(bytes.size()), 0xFFFD,
                       nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::u16string utf16(static_cast<std::size_t>(units), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), units, nullptr, bytes.data(),
                       static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  int32_t length = 0;
  status = U_ZERO_ERROR;
  // Measures the UTF-8 length of the repaired text, in which each malformed sequence is now one
  // U+FFFD.
  u_strToUTF8(nullptr, 0, &length, utf16.data(), units, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), length, nullptr, utf16.data(), units, &status);
  if (U_FAILURE(status)) return {};
  return out;
}

}  // namespace tavrin::transport
