// The message a second launch of the program sends to the running instance:
// its working folder and its arguments (the program path first), as one
// bounded JSON text.
#pragma once
#include "core/result.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::app {

struct HandOver {
  std::string working_folder;
  std::vector<std::string> arguments;

  bool operator==(const HandOver&) const = default;
};

// The largest hand-over text either side accepts.
inline constexpr std::size_t kHandOverLimit = 256 * 1024;

// {"workingFolder": text, "arguments": [text, ...]}. Bytes that are not UTF-8
// become U+FFFD.
std::string encode_hand_over(const HandOver& message);

// Refuses a text over kHandOverLimit, one that is not that object, and
// members of the wrong type.
core::Result<HandOver> decode_hand_over(std::string_view text);

// `path` as the sender meant it: a relative path is taken from the sender's
// working folder; an absolute path (a Unix or Windows root, a drive or a
// network share) stays as it is, as does any path when the folder is empty.
std::string resolve_against(std::string_view path, std::string_view working_folder);

// The show the running instance opens for this hand-over: the first show
// argument after the program path, resolved against the working folder.
std::optional<std::string> show_to_open(const HandOver& message);

}  // namespace tavrin::app
