// Multicast DNS messages as bytes: the questions the browser asks and the
// records of the answers it reads (PTR, SRV, A and AAAA).
#pragma once
#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::net {

// The labels of a domain name, as raw bytes (a label may hold a dot).
using DnsName = std::vector<std::string>;

enum class DnsType : std::uint16_t { A = 1, Ptr = 12, Txt = 16, Aaaa = 28, Srv = 33 };

// The longest name on the wire, and the longest label.
inline constexpr std::size_t kMaxDnsNameSize = 255;
inline constexpr std::size_t kMaxDnsLabelSize = 63;
// The largest message read.
inline constexpr std::size_t kMaxMdnsPacketSize = 9000;

// "a.b.local" or "a.b.local." as labels; none when a label is empty or too
// long or the name is too long.
std::optional<DnsName> parse_dns_name(std::string_view text);
// The labels joined by dots, with the final dot.
std::string dns_name_text(const DnsName& name);
// Equal labels, ASCII letters compared without case.
bool same_dns_name(const DnsName& a, const DnsName& b);
// A key for maps under that comparison.
std::string dns_name_key(const DnsName& name);

struct DnsQuestion {
  DnsName name;
  DnsType type;
};

// A query (ID 0, no flags) asking `questions` for class IN, names uncompressed.
std::vector<std::uint8_t> encode_mdns_query(std::span<const DnsQuestion> questions);

// One resource record of class IN from an answer.
struct MdnsRecord {
  DnsName name;
  DnsType type;
  std::uint32_t ttl = 0;
  // Set on a unique record: it replaces what was known of its name and type.
  bool cache_flush = false;
  DnsName target;                                     // PTR and SRV
  std::uint16_t port = 0;                             // SRV
  std::optional<boost::asio::ip::address> address;  // A and AAAA
};

// The PTR, SRV, A and AAAA records of every section of a response, in order;
// records of other types or classes are skipped. None for a query, or for a
// message that breaks off or holds a bad name (a label or name too long, a
// compression pointer that does not point backwards).
std::optional<std::vector<MdnsRecord>> decode_mdns_response(std::span<const std::uint8_t> message);

}  // namespace tavrin::net
