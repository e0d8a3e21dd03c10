// File names and extensions of path texts, with both "/" and "\" as
// separators (paths may come from Windows).
#pragma once
#include <optional>
#include <string_view>

namespace tavrin::core {

// "/" or "\\" (a backslash).
bool is_path_separator(char c);

// Rooted ("/x", "\x", "\\server\share") or on a drive ("C:\x", and "C:x",
// which names the drive's own current folder and is no child of another).
bool is_absolute_path(std::string_view path);

// The last component of `path`, trailing separators and "." components
// ignored. None when that component is "..", or the path is only a root, a
// drive ("C:") or a network share ("\\server\share"), or is empty.
std::optional<std::string_view> path_file_name(std::string_view path);

// The text after the last "." of `file_name`. None when the name has no dot,
// or its only dot is its first character (".profile"). A name that ends in a
// dot has the empty extension.
std::optional<std::string_view> file_extension(std::string_view file_name);

// `file_name` less its extension and the dot before it; the whole name when it
// has no extension.
std::string_view file_stem(std::string_view file_name);

}  // namespace tavrin::core
