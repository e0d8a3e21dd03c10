// A multicast DNS message as the browser reads it, and a name as typed.
#include "fuzz_input.hpp"
#include "net/mdns_packet.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (auto records = net::decode_mdns_response({data, size})) {
    for (const auto& record : *records) {
      fuzz::require(net::dns_name_text(record.name).size() <= 2 * net::kMaxDnsNameSize);
      (void)net::dns_name_key(record.target);
    }
  }
  if (auto name = net::parse_dns_name(fuzz::as_text(data, size))) (void)net::dns_name_text(*name);
  return 0;
}
