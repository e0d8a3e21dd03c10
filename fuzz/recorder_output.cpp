// The recording program's standard output: a byte stream in reads of any
// size, cut into tags and read as messages.
#include "fuzz_input.hpp"
#include "ndi/record/recorder_output.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ndi::RecorderOutputScanner scanner;
  for (const std::string& piece : fuzz::pieces(input, 4096)) {
    (void)scanner.take(piece);
    fuzz::require(scanner.pending() <= ndi::RecorderOutputScanner::kMaxPending);
  }
  return 0;
}
