// obs-websocket messages, one after another into one session, with and
// without a password.
#include "fuzz_input.hpp"
#include "tally/obs_session.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::ObsSession session(input.ConsumeBool() ? "secret" : "");
  while (input.remaining_bytes() > 0) {
    const std::string message = input.ConsumeRandomLengthString(4096);
    (void)tally::handle_obs_message(session, message);
  }
  return 0;
}
