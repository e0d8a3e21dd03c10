// An ATEM switcher's datagrams, one after another into one session.
#include "fuzz_input.hpp"
#include "tally/atem_packets.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::AtemSessionState session;
  // Each pass reads a length from 0 to kAtemReceiveSize and then that many bytes, fewer at the
  // end. Every datagram goes into the same session, so state carries over from one to the next.
  while (input.remaining_bytes() > 0) {
    const std::string datagram =
        input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(0, tally::kAtemReceiveSize));
    (void)tally::handle_atem_datagram(fuzz::bytes_of(datagram), session);
  }
  return 0;
}
