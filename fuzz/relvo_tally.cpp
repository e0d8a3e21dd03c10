// Relvo's tally feed: a byte stream in pieces cut into lines, each read as an
// update.
#include "fuzz_input.hpp"
#include "tally/relvo_stream.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::RelvoLineFramer framer;
  for (const std::string& piece : fuzz::pieces(input, 128)) {
    for (const std::string& line : framer.take_lines(piece)) (void)tally::parse_relvo_update(line);
    fuzz::require(framer.pending() <= tally::RelvoLineFramer::kCap);
  }
  return 0;
}
