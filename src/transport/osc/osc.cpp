/*
 * Encodes OSC messages whose arguments are all 32-bit integers into the bytes of one datagram.
 * Strings are NUL-padded to four-byte boundaries by append_padded; integers follow the tags in
 * network byte order.
 */
#include "transport/osc/osc.hpp"

namespace tavrin::transport {
namespace {

void append_padded(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
  // Always adds 1 to 4 NULs, so the text is terminated even when its length is already a multiple
  // of 4: "/abc" gains 4 zeros, ",i" gains 2.
  out.insert(out.end(), 4 - text.size() % 4, 0);
}

}  // namespace

std::vector<std::uint8_t> pad_osc_string(std::string_view text) {
  std::vector<std::uint8_t> out;
  append_padded(out, text);
  return out;
}

std::vector<std::uint8_t> encode_osc_message(const OscMessage& message) {
  std::string tags = ",";
  tags.append(message.arguments.size(), 'i');
  std::vector<std::uint8_t> out;
  // Each string pads by at most 4 bytes, hence the 8: reserve is an exact upper bound.
  out.reserve(message.address.size() + tags.size() + 8 + 4 * message.arguments.size());
  append_padded(out, message.address);
  append_padded(out, tags);
  for (std::int32_t argument : message.arguments) {
    // The cast keeps the two's-complement bits, so -1 is sent as FF FF FF FF.
    const auto v = static_cast<std::uint32_t>(argument);
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }
  return out;
}

}  // namespace tavrin::transport
