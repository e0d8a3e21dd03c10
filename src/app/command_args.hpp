// The argument object of one command call, read from the page's text with the
// strict reader: the text must be one JSON value nested at most as deep as
// the reader allows, and an object may not give a key twice. Each key's value
// stays text, so that the argument reading it meets it as the page wrote it
// (a key given twice inside a document is seen there, too).
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin::app {

class CommandArgs {
 public:
  // No keys: what a text that holds no object gives.
  CommandArgs() = default;

  // The text of the value under `key`; none when the object has no such key.
  std::optional<std::string_view> find(std::string_view key) const;

  // The object's text, "{}" when there are no keys.
  std::string_view text() const { return text_; }

  friend core::Result<CommandArgs> read_command_args(core::JsonReader& in);

 private:
  std::string text_ = "{}";
  // Where each key's value lies in `text_`: offset and length.
  std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> values_;
};

// Reads one JSON value at `in` as the argument object. A value that is not an
// object counts as an object without keys. Errors are the reader's, and
// "duplicate key `k`" for a key the object gives twice.
core::Result<CommandArgs> read_command_args(core::JsonReader& in);

// The same for a whole text (a page's `args`), with nothing after the value;
// errors carry no position.
core::Result<CommandArgs> read_command_args(std::string_view text);

}  // namespace tavrin::app
