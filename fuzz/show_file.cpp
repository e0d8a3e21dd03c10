// A show file as it may come from anywhere.
#include "desk/show_file_read.hpp"
#include "fuzz_input.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)desk::parse_show_file(fuzz::as_text(data, size));
  return 0;
}
