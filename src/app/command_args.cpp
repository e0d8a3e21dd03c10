/*
 * Reads a command's JSON arguments as an object whose values are kept as raw text slices, each
 * recorded by offset and length from the object's opening brace, so a value can be parsed later
 * when asked for.
 */
#include "app/command_args.hpp"

namespace tavrin::app {

std::optional<std::string_view> CommandArgs::find(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  // Offsets count from the object's start, which is also where text_ begins.
  return std::string_view(text_).substr(found->second.first, found->second.second);
}

core::Result<CommandArgs> read_command_args(core::JsonReader& in) {
  CommandArgs args;
  // Any value that is not an object is skipped and gives empty arguments instead of an error.
  if (in.peek() != '{') {
    if (auto skipped = in.skip_value(); !skipped) return core::fail(std::move(skipped.error()));
    return args;
  }
  const auto start = in.mark();
  auto read = in.read_map([&](std::string key, core::JsonReader& value) -> core::Result<void> {
    // A repeated key is an error; a later value never replaces an earlier one.
    if (args.values_.contains(key)) return core::fail(value.error("duplicate key `" + key + "`"));
    const auto from = value.mark();
    if (auto skipped = value.skip_value(); !skipped) return skipped;
    args.values_.emplace(std::move(key), std::pair(from.offset - start.offset, value.mark().offset - from.offset));
    return {};
  });
  if (!read) return core::fail(std::move(read.error()));
  // Copied only after the whole map has read, so text_ holds the object from its first to its last
  // brace.
  args.text_ = in.text_since(start);
  return args;
}

core::Result<CommandArgs> read_command_args(std::string_view text) {
  core::JsonReader in = core::JsonReader::without_positions(text);
  auto args = read_command_args(in);
  if (!args) return args;
  // The text form also requires the reader to finish, so anything left after the value fails.
  if (auto end = in.finish(); !end) return core::fail(std::move(end.error()));
  return args;
}

}  // namespace tavrin::app
