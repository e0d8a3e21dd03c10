// A WS-Discovery datagram as the search reads it, its scope and address
// lists alone, and an HTTP information answer of the search.
#include "discover/probe_answers.hpp"
#include "discover/ws_discovery_answer.hpp"
#include "fuzz_input.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  (void)discover::read_probe_match(text, 0x7F000001);
  (void)discover::onvif_scope_value(text, "name");
  (void)discover::onvif_scope_value(text, "hardware");
  (void)discover::xaddrs_http_port(text);
  (void)discover::obsbot_device_name(text);
  return 0;
}
