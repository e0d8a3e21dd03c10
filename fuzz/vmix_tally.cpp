// vMix's tally feed: a byte stream in pieces cut into lines, each read as a
// tally line.
#include "fuzz_input.hpp"
#include "tally/vmix_lines.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  tally::VmixLineFramer framer;
  for (const std::string& piece : fuzz::pieces(input, 128)) {
    for (const std::string& line : framer.take_lines(piece)) (void)tally::parse_vmix_tally_line(line);
    fuzz::require(framer.pending() <= tally::VmixLineFramer::kCap);
  }
  return 0;
}
