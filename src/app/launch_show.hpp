// The show file named on the command line.
#pragma once
#include <optional>
#include <span>
#include <string>

namespace tavrin::app {

// True when the file name of `argument` has the show extension "qx" (ASCII
// letter case ignored). A name whose only dot is its first character, or a
// path that ends in ".." or is only a root, has none.
bool names_show_file(std::string_view argument);

// The first argument after the program's own path (the first) that names a
// show file, unchanged; none without one.
std::optional<std::string> find_launch_show(std::span<const std::string> arguments);

}  // namespace tavrin::app
