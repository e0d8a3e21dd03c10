// obs-websocket messages, one after another into one session, with and
// without a password.
#include "fuzz_input.hpp"
#include "tally/obs_session.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The last byte chooses the password, as FuzzedDataProvider::ConsumeBool
  // would; the messages are the bytes before it.
  tally::ObsSession session((data[size - 1] & 1) ? "secret" : "");
  fuzz::for_each_text(fuzz::as_text(data, size - 1), 4096,
                      [&](std::string_view message) { (void)tally::handle_obs_message(session, message); });
  return 0;
}
