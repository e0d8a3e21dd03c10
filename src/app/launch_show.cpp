/*
 * Picks the show file out of command-line arguments by the extension of each argument's file name.
 */
#include "app/launch_show.hpp"

#include "core/file_name.hpp"
#include "core/unicode.hpp"

namespace tavrin::app {

bool names_show_file(std::string_view argument) {
  const auto name = core::path_file_name(argument);
  if (!name) return false;
  const auto extension = core::file_extension(*name);
  return extension && core::equals_ignore_ascii_case(*extension, "qx");
}

std::optional<std::string> find_launch_show(std::span<const std::string> arguments) {
  // The loop starts at 1 to skip the program's own path, and the first match wins.
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (names_show_file(arguments[i])) return arguments[i];
  return std::nullopt;
}

}  // namespace tavrin::app
