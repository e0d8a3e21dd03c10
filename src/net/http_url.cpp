#include "net/http_url.hpp"

#include "core/unicode.hpp"

#include <boost/asio/ip/address_v6.hpp>

#include <charconv>

namespace tavrin::net {
namespace {

bool must_escape_in_target(unsigned char c) {
  // Controls, the space, DEL and every byte from 0x80 up are escaped. '%' is not escaped, so
  // escapes already in the text pass through unchanged.
  if (c <= 0x20 || c >= 0x7f) return true;
  switch (c) {
    case '"': case '<': case '>': case '`': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Each escaped byte becomes '%' and two upper-case hex digits, high nibble first: a space (0x20)
// gives "%20" and byte 0xC3 gives "%C3". The reserve is only a lower bound, since one escaped byte
// takes three.
std::string escape_target(std::string_view raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(raw.size());
  for (char ch : raw) {
    auto c = static_cast<unsigned char>(ch);
    if (must_escape_in_target(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0f];
    } else {
      out += ch;
    }
  }
  return out;
}

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.empty()) return 80;
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first non-digit, so "80x" fails the end check. It also rejects a sign
  // or a leading blank. Zero and values above 65535 are refused.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

}  // namespace

bool is_valid_host_name(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up are accepted here, unlike in the target escaping.
    if (c <= 0x20 || c == 0x7f) return false;
    switch (c) {
      case '/': case '?': case '#': case '@': case '[': case ']': case '\\': case '%': case ':':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool is_ipv6_address(std::string_view text) {
  boost::system::error_code ec;
  boost::asio::ip::make_address_v6(std::string(text), ec);
  return !ec;
}

std::optional<HttpUrl> parse_http_url(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  // substr clamps to the text, so an address shorter than the scheme simply fails the comparison.
  if (!core::equals_ignore_ascii_case(url.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  std::size_t authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view target = authority_end == std::string_view::npos ? std::string_view()
                                                                    : rest.substr(authority_end);
  if (std::size_t hash = target.find('#'); hash != std::string_view::npos) {
    target = target.substr(0, hash);
  }

  HttpUrl parsed;
  std::string_view port_text;
  std::string bracketed;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // close is at least 1 because the text starts with '['. "[]" gives an empty literal, which the
    // IPv6 check rejects.
    std::string_view literal = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      // Only ":port" may follow ']'. So "[::1]x" fails, while "[::1]:" gets the default port.
      if (after.front() != ':') return std::nullopt;
      port_text = after.substr(1);
    }
    // A zone is written "%25" inside the brackets.
    std::string_view zone;
    if (std::size_t percent = literal.find('%'); percent != std::string_view::npos) {
      // At least one byte must follow "%25". Example: "fe80::1%25eth0" gives zone "eth0" and host
      // "fe80::1%eth0".
      if (literal.substr(percent, 3) != "%25" || literal.size() == percent + 3) return std::nullopt;
      zone = literal.substr(percent + 3);
      literal = literal.substr(0, percent);
      if (!is_valid_host_name(zone)) return std::nullopt;
    }
    if (!is_ipv6_address(literal)) return std::nullopt;
    parsed.host = std::string(literal);
    if (!zone.empty()) parsed.host += "%" + std::string(zone);
    bracketed = "[" + std::string(literal) + "]";
  } else {
    // Only the first colon splits, so "a:1:2" leaves "1:2" as the port text, which parse_port
    // rejects.
    std::size_t colon = authority.find(':');
    std::string_view name = authority.substr(0, colon);
    if (colon != std::string_view::npos) port_text = authority.substr(colon + 1);
    if (!is_valid_host_name(name)) return std::nullopt;
    parsed.host = std::string(name);
    bracketed = parsed.host;
  }

  auto port = parse_port(port_text);
  if (!port) return std::nullopt;
  parsed.port = *port;
  // Example: port 8080 gives "[::1]:8080", while port 80 gives just "[::1]".
  parsed.host_header = parsed.port == 80 ? bracketed : bracketed + ":" + std::to_string(parsed.port);
  parsed.target = target.empty() ? std::string("/") : escape_target(target);
  // A non-empty target starts with '/' or '?', because a target starting with '#' was cut to empty
  // above.
  if (parsed.target.front() == '?') parsed.target.insert(0, "/");
  return parsed;
}

std::string authority_text(const HttpUrl& url) {
  // A host name never holds ':', so a colon means IPv6. Unlike host_header, this text keeps the
  // zone inside the brackets.
  bool ipv6 = url.host.find(':') != std::string::npos;
  std::string host = ipv6 ? "[" + url.host + "]" : url.host;
  return host + ":" + std::to_string(url.port);
}

}  // namespace tavrin::net
