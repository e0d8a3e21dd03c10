// Command arguments from the page: the argument text read as the bridge and
// the page socket read it, then each value read, without positions, as each
// kind of argument the commands take. A text the strict reader takes is JSON
// to nlohmann too, with the same keys, each holding the same value.
#include "app/command_args.hpp"
#include "channel/action.hpp"
#include "channel/action_json.hpp"
#include "core/json_reader.hpp"
#include "desk/desk_json_read.hpp"
#include "fuzz_input.hpp"

#include <nlohmann/json.hpp>

using namespace tavrin;

namespace {

template <typename T>
void read_as(std::string_view value) {
  using channel::read_json;
  using core::read_json;
  using desk::read_json;
  core::JsonReader in = core::JsonReader::without_positions(value);
  T out{};
  (void)read_json(in, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const auto args = app::read_command_args(text);
  if (!args) return 0;
  const nlohmann::json whole = nlohmann::json::parse(text, nullptr, false);
  fuzz::require(!whole.is_discarded());
  if (!whole.is_object()) {
    fuzz::require(args->text() == "{}");
    return 0;
  }
  for (const auto& [key, expected] : whole.items()) {
    const auto value = args->find(key);
    fuzz::require(value && nlohmann::json::parse(*value, nullptr, false) == expected);
    read_as<bool>(*value);
    read_as<double>(*value);
    read_as<std::string>(*value);
    read_as<std::uint64_t>(*value);
    read_as<std::int32_t>(*value);
    read_as<std::uint8_t>(*value);
    read_as<std::optional<std::string>>(*value);
    read_as<std::vector<std::string>>(*value);
    read_as<desk::Speeds>(*value);
    read_as<desk::TallyConfig>(*value);
    read_as<desk::Desk>(*value);
    read_as<channel::Action>(*value);
  }
  return 0;
}
