#include "transport/camera_url.hpp"

#include "core/unicode.hpp"

#include <boost/asio/ip/address_v6.hpp>

namespace tavrin::transport {
namespace {

// Asks Boost.Asio to parse the text as an IPv6 address; any parse error means it is not one, so
// IPv4 addresses and names fall through to the name check.
bool is_ipv6_literal(std::string_view text) {
  boost::system::error_code ec;
  boost::asio::ip::make_address_v6(std::string(text), ec);
  return !ec;
}

// Rejects empty text, spaces, control bytes, DEL and characters that would end or split the host
// part of a URL, such as a port colon or an "@" user separator; bytes above 0x7f pass.
bool fits_in_authority(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7f) return false;
    switch (c) {
      case '/': case '?': case '#': case '@': case '\\': case '[': case ']': case ':': case '%':
        return false;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

core::Result<std::string> camera_http_base(std::string_view host, std::uint16_t port) {
  std::string_view trimmed = core::trim_white_space(host);
  std::string_view literal = trimmed;
  if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']') {
    literal = literal.substr(1, literal.size() - 2);
  }
  std::string authority;
  if (is_ipv6_literal(literal)) {
    // With no zone, find gives npos and substr keeps the whole literal: "::1" becomes "[::1]", and
    // a literal such as "fe80::1%3" becomes "[fe80::1%253]".
    std::size_t zone = literal.find('%');
    authority = "[" + std::string(literal.substr(0, zone));
    if (zone != std::string_view::npos) {
      std::string_view zone_name = literal.substr(zone + 1);
      if (!fits_in_authority(zone_name)) return core::fail("Cannot reach " + std::string(trimmed));
      authority += "%25" + std::string(zone_name);
    }
    authority += "]";
  } else if (fits_in_authority(trimmed)) {
    authority = std::string(trimmed);
  } else {
    return core::fail("Cannot reach " + std::string(trimmed));
  }
  return "http://" + authority + ":" + std::to_string(port);
}

}  // namespace tavrin::transport
