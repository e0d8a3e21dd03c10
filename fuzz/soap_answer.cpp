// An ONVIF device's SOAP answer read by every reader of the session.
#include "fuzz_input.hpp"
#include "transport/onvif/onvif_reply.hpp"

using namespace tavrin;

// Feeds the same text to each SOAP reader in turn and discards every result, so a run catches
// crashes and sanitizer findings, not wrong answers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The view borrows the fuzzer's buffer and is valid only during this call.
  const std::string_view text = fuzz::as_text(data, size);
  (void)transport::parse_soap_integer(text);
  (void)transport::parse_soap_double(text);
  (void)transport::find_fault_text(text);
  (void)transport::find_service_xaddr(text, "PTZ");
  (void)transport::find_service_xaddr(text, "Imaging");
  (void)transport::read_profile_tokens(text);
  (void)transport::read_ptz_position(text);
  (void)transport::read_imaging_reading(text);
  return 0;
}
