// desk.json as it may lie on disk: read, and when it reads, written and read
// back (a desk that was accepted must survive being saved).
#include "core/json_reader.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "fuzz_input.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto desk = desk::deserialize_desk(fuzz::as_text(data, size));
  if (!desk) return 0;
  auto again = desk::deserialize_desk(desk::serialize_desk(*desk));
  fuzz::require(again.has_value());
  return 0;
}
