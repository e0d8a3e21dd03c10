// The hcrop stream: bytes in pieces cut into messages, each read for a
// setting's value, a range, a shutter step and a session id, and the search's
// watch for the challenge tag.
#include "discover/probe_answers.hpp"
#include "fuzz_input.hpp"
#include "transport/hcrop/hcrop_framing.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/hcrop/hcrop_range.hpp"
#include "transport/hcrop/hcrop_shutter.hpp"

using namespace tavrin;

namespace {

constexpr std::string_view kKeys[] = {"Irs", "RGain", "BGain", "MPed", "Shtr", "Gain", ""};

void read_message(std::string_view message) {
  (void)transport::hcrop_session_id(message);
  (void)transport::extract_between(message, "<Nonce>", "</Nonce>");
  for (std::string_view key : kKeys) {
    auto value = transport::hcrop_reply_value(message, key);
    if (!value) continue;
    (void)transport::hcrop_query_result(key, *value);
    (void)transport::parse_hcrop_range(*value);
    (void)transport::hcrop_shutter_code(*value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  transport::HcropFramer framer;
  discover::NonceWatch watch;
  for (const std::string& piece : fuzz::pieces(input, 64)) {
    (void)watch.take(piece);
    for (const std::string& message : framer.push(piece)) read_message(message);
  }
  return 0;
}
