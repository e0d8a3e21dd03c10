/*
 * Encodes and decodes the hand-over message between launches, and works out which show file the
 * message asks the running instance to open. Decoding checks the size before parsing, then the
 * object's two members, then each argument. It stops at the first fault.
 */
#include "app/hand_over.hpp"

#include "app/launch_show.hpp"
#include "core/file_name.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::app {

std::string encode_hand_over(const HandOver& message) {
  nlohmann::json text = {{"workingFolder", message.working_folder}, {"arguments", message.arguments}};
  // Compact output with no indentation; the replace handler turns bytes that are not UTF-8 into
  // U+FFFD instead of throwing.
  return text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

core::Result<HandOver> decode_hand_over(std::string_view text) {
  if (text.size() > kHandOverLimit) return core::fail("hand-over: the message is too long");
  // Without exceptions, malformed text yields a discarded value, which the object check below
  // rejects.
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return core::fail("hand-over: the message is not a JSON object");
  const auto folder = value.find("workingFolder");
  const auto arguments = value.find("arguments");
  if (folder == value.end() || !folder->is_string())
    return core::fail("hand-over: workingFolder is missing or not a text");
  if (arguments == value.end() || !arguments->is_array())
    return core::fail("hand-over: arguments is missing or not a list");
  HandOver message{folder->get<std::string>(), {}};
  // A single argument that is not a string fails the whole message, so no partial list is
  // returned.
  for (const auto& argument : *arguments) {
    if (!argument.is_string()) return core::fail("hand-over: an argument is not a text");
    message.arguments.push_back(argument.get<std::string>());
  }
  return message;
}

std::string resolve_against(std::string_view path, std::string_view working_folder) {
  // The empty-folder test also keeps back() below from reading an empty string.
  if (core::is_absolute_path(path) || working_folder.empty()) return std::string(path);
  std::string joined(working_folder);
  // A separator is added only when missing: "/home/op" with "a.qx" gives "/home/op/a.qx", and
  // "/home/op/" gives the same.
  if (!core::is_path_separator(joined.back())) joined += '/';
  joined += path;
  return joined;
}

std::optional<std::string> show_to_open(const HandOver& message) {
  auto show = find_launch_show(message.arguments);
  if (!show) return std::nullopt;
  return resolve_against(*show, message.working_folder);
}

}  // namespace tavrin::app
