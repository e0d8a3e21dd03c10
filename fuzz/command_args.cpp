// Command arguments from the page: a parsed value read, without positions,
// as each kind of argument the commands take.
#include "channel/action.hpp"
#include "channel/action_json.hpp"
#include "core/json_reader.hpp"
#include "desk/desk_json_read.hpp"
#include "fuzz_input.hpp"

#include <nlohmann/json.hpp>

using namespace tavrin;

namespace {

template <typename T>
void read_as(const nlohmann::json& value) {
  using channel::read_json;
  using core::read_json;
  using desk::read_json;
  core::JsonReader in = core::JsonReader::for_value(value);
  T out{};
  (void)read_json(in, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;
  read_as<bool>(value);
  read_as<double>(value);
  read_as<std::string>(value);
  read_as<std::uint64_t>(value);
  read_as<std::int32_t>(value);
  read_as<std::uint8_t>(value);
  read_as<std::optional<std::string>>(value);
  read_as<std::vector<std::string>>(value);
  read_as<desk::Speeds>(value);
  read_as<desk::TallyConfig>(value);
  read_as<desk::Desk>(value);
  read_as<channel::Action>(value);
  return 0;
}
