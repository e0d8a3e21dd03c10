// A channel action as JSON text; an action that reads must read again from
// what it writes.
#include "channel/action.hpp"
#include "channel/action_json.hpp"
#include "core/json_reader.hpp"
#include "fuzz_input.hpp"

#include <nlohmann/json.hpp>

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using channel::read_json;
  auto action = core::read_json_text<channel::Action>(fuzz::as_text(data, size));
  if (!action) return 0;
  const nlohmann::json written = nlohmann::json::parse(channel::to_json(*action).dump());
  fuzz::require(core::read_json_value<channel::Action>(written).has_value());
  return 0;
}
