#include "discover/ws_discovery_answer.hpp"

#include "core/unicode.hpp"
#include "transport/onvif/xml_lookup.hpp"

#include <pugixml.hpp>

#include <charconv>
#include <vector>

namespace tavrin::discover {
namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of separators give no empty pieces: "  a \t b " gives "a" and "b", and a blank or empty
// text gives an empty list.
std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && is_separator(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !is_separator(text[at])) ++at;
    if (at > start) pieces.push_back(text.substr(start, at - start));
  }
  return pieces;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Both hex digits must exist, so a "%" in either of the last two places is kept as it is;
    // "A%41" gives "AA", while "%zz" and a trailing "%4" stay literal.
    if (text[at] == '%' && at + 2 < text.size()) {
      const int high = hex_digit(text[at + 1]);
      const int low = hex_digit(text[at + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high << 4 | low);
        at += 2;
        continue;
      }
    }
    bytes += text[at];
  }
  return bytes;
}

// The text of the first element of that local name, "" when there is none.
std::string element_text_of(const pugi::xml_document& document, std::string_view local_name) {
  return transport::element_text(transport::first_descendant(document, local_name)).value_or("");
}

// The port of one "http://" service address, as xaddrs_http_port reads it.
std::uint16_t service_address_port(std::string_view address) {
  constexpr std::string_view scheme = "http://";
  while (address.starts_with(scheme)) address.remove_prefix(scheme.size());
  // With no "/", find gives npos and substr keeps the whole rest as the host and port.
  const std::string_view authority = address.substr(0, address.find('/'));
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string_view::npos) return 80;
  std::string_view digits = authority.substr(colon + 1);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars into a 16-bit value reports out of range above 65535, so "h:70000" gives 80;
  // "h:81x" stops short of the end and "h:" is empty, and both give 80; "h:+81" gives 81.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return 80;
  return port;
}

}  // namespace

std::optional<std::string> onvif_scope_value(std::string_view scopes, std::string_view key) {
  const std::string search = "www.onvif.org/" + std::string(key) + "/";
  for (std::string_view piece : split_at_white_space(scopes)) {
    const std::size_t found = piece.find(search);
    if (found == std::string_view::npos) continue;
    return core::decode_utf8_lossy(percent_decode(piece.substr(found + search.size())));
  }
  return std::nullopt;
}

std::optional<std::uint16_t> xaddrs_http_port(std::string_view xaddrs) {
  for (std::string_view piece : split_at_white_space(xaddrs))
    if (piece.starts_with("http://")) return service_address_port(piece);
  return std::nullopt;
}

std::optional<ProbeHit> read_probe_match(std::string_view datagram, std::uint32_t sender) {
  const std::string text = core::decode_utf8_lossy(datagram);
  pugi::xml_document document;
  // Decoding first means pugixml only sees well-formed UTF-8; text that does not parse gives no
  // hit.
  if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return std::nullopt;
  const std::string types = element_text_of(document, "Types");
  // A missing or empty Types passes; otherwise a substring test is used, so
  // "dn:NetworkVideoTransmitter" matches.
  if (!types.empty() && types.find("NetworkVideoTransmitter") == std::string::npos &&
      types.find("Device") == std::string::npos) {
    return std::nullopt;
  }
  const auto port = xaddrs_http_port(element_text_of(document, "XAddrs"));
  if (!port) return std::nullopt;
  const std::string scopes = element_text_of(document, "Scopes");
  auto name = onvif_scope_value(scopes, "name");
  // The hardware scope is used only when there is no name scope at all; an empty name scope is
  // kept as "".
  if (!name) name = onvif_scope_value(scopes, "hardware");
  return make_onvif_hit(sender, *port, name.value_or(""));
}

}  // namespace tavrin::discover
