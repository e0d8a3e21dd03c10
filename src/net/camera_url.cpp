#include "net/camera_url.hpp"

#include "core/unicode.hpp"
#include "net/http_url.hpp"

namespace tavrin::net {
core::Result<std::string> camera_http_base(std::string_view host, std::uint16_t port) {
  std::string_view trimmed = core::trim_white_space(host);
  std::string_view literal = trimmed;
  if (literal.size() >= 2 && literal.front() == '[' && literal.back() == ']') {
    // Brackets come off only so the inside can be tested as IPv6. A bracketed host that is not
    // IPv6 falls through with its brackets still on.
    literal = literal.substr(1, literal.size() - 2);
  }
  std::string authority;
  if (net::is_ipv6_address(literal)) {
    std::size_t zone = literal.find('%');
    authority = "[" + std::string(literal.substr(0, zone));
    if (zone != std::string_view::npos) {
      std::string_view zone_name = literal.substr(zone + 1);
      if (!net::is_valid_host_name(zone_name)) return core::fail("Cannot reach " + std::string(trimmed));
      // The zone's "%" is written as "%25" inside the brackets, so "fe80::1%eth0" becomes
      // "[fe80::1%25eth0]".
      authority += "%25" + std::string(zone_name);
    }
    authority += "]";
  } else if (net::is_valid_host_name(trimmed)) {
    authority = std::string(trimmed);
  } else {
    return core::fail("Cannot reach " + std::string(trimmed));
  }
  return "http://" + authority + ":" + std::to_string(port);
}

}  // namespace tavrin::net
