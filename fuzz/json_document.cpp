// The strict JSON reader on any text: a whole document as a tree, and the
// same text skipped value by value.
#include "core/json_reader.hpp"
#include "fuzz_input.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  auto tree = core::parse_json(text);

  core::JsonReader skipping(text);
  auto skipped = skipping.skip_value();
  if (skipped) skipped = skipping.finish();
  // Skipping and reading accept the same documents.
  fuzz::require(tree.has_value() == skipped.has_value());
  return 0;
}
