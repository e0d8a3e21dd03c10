// Splitting an "http://" address into what a request needs: where to connect,
// what goes into the Host header and what goes onto the request line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::net {

struct HttpUrl {
  std::string host;         // a name, an IPv4 address, or an IPv6 address without brackets
                            // (with its zone after "%", when it has one)
  std::uint16_t port = 80;
  std::string host_header;  // "host" or "host:port"; IPv6 in brackets, without its zone
  std::string target;       // path and query, never empty; the fragment is dropped
};

// None when the text is not a plain-HTTP address this client can use: another
// scheme, user information, an empty or malformed host, or a bad port. Bytes
// that cannot stand on a request line (controls, blanks, non-ASCII and the like)
// are percent-encoded in the target.
std::optional<HttpUrl> parse_http_url(std::string_view url);

// True when the text is not empty and holds no byte that cannot stand in a
// host name: controls, blanks, DEL and any of / ? # @ [ ] \ % : (they would
// end the authority, start user information or an IPv6 literal, or cannot be
// sent).
bool is_valid_host_name(std::string_view name);

// True when the text is an IPv6 address, with its zone after "%" when it has
// one, without brackets.
bool is_ipv6_address(std::string_view text);

// "host:port" for messages, with an IPv6 address in brackets.
std::string authority_text(const HttpUrl& url);

}  // namespace tavrin::net
