// Addresses from outside: service addresses a device announces and camera
// hosts typed by the operator.
#include "fuzz_input.hpp"
#include "net/camera_url.hpp"
#include "net/http_url.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (auto url = net::parse_http_url(text)) {
    fuzz::require(!url->target.empty());
    (void)net::authority_text(*url);
  }
  (void)net::camera_http_base(text, 80);
  (void)net::is_valid_host_name(text);
  (void)net::is_ipv6_address(text);
  return 0;
}
