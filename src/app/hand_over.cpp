#include "app/hand_over.hpp"

#include "app/launch_show.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::app {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Rooted ("/x", "\x", "\\server\share") or on a drive ("C:\x", and "C:x",
// which names the drive's own current folder and is no child of ours).
bool is_absolute(std::string_view path) {
  if (!path.empty() && is_separator(path[0])) return true;
  return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':';
}

}  // namespace

std::string encode_hand_over(const HandOver& message) {
  nlohmann::json text = {{"workingFolder", message.working_folder}, {"arguments", message.arguments}};
  return text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

core::Result<HandOver> decode_hand_over(std::string_view text) {
  if (text.size() > kHandOverLimit) return core::fail("hand-over: the message is too long");
  const auto value = nlohmann::json::parse(text, nullptr, false);
  if (!value.is_object()) return core::fail("hand-over: the message is not a JSON object");
  const auto folder = value.find("workingFolder");
  const auto arguments = value.find("arguments");
  if (folder == value.end() || !folder->is_string())
    return core::fail("hand-over: workingFolder is missing or not a text");
  if (arguments == value.end() || !arguments->is_array())
    return core::fail("hand-over: arguments is missing or not a list");
  HandOver message{folder->get<std::string>(), {}};
  for (const auto& argument : *arguments) {
    if (!argument.is_string()) return core::fail("hand-over: an argument is not a text");
    message.arguments.push_back(argument.get<std::string>());
  }
  return message;
}

std::string resolve_against(std::string_view path, std::string_view working_folder) {
  if (is_absolute(path) || working_folder.empty()) return std::string(path);
  std::string joined(working_folder);
  if (!is_separator(joined.back())) joined += '/';
  joined += path;
  return joined;
}

std::optional<std::string> show_to_open(const HandOver& message) {
  auto show = find_launch_show(message.arguments);
  if (!show) return std::nullopt;
  return resolve_against(*show, message.working_folder);
}

}  // namespace tavrin::app
