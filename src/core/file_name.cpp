/*
 * Pulls the last file name out of a path text and splits a file name into stem and extension,
 * returning views into the caller's text, so the results live only as long as that text does.
 */
#include "core/file_name.hpp"

namespace tavrin::core {

bool is_path_separator(char c) { return c == '/' || c == '\\'; }

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// `path` without its prefix: a drive ("C:") or a network share ("\\server\share").
std::string_view without_prefix(std::string_view path) {
  if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') return path.substr(2);
  if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) {
    // Server and share names are the prefix, not components.
    size_t i = 2;
    // Skips the server name and the separator after it, then the share name; the separator after
    // the share is kept, so "\\srv\sh\a.txt" leaves "\a.txt".
    for (int part = 0; part < 2; ++part) {
      while (i < path.size() && !is_path_separator(path[i])) ++i;
      if (part == 0 && i < path.size()) ++i;
    }
    return path.substr(i);
  }
  return path;
}

}  // namespace

bool is_absolute_path(std::string_view path) {
  if (!path.empty() && is_path_separator(path[0])) return true;
  return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':';
}

std::optional<std::string_view> path_file_name(std::string_view path) {
  std::string_view rest = without_prefix(path);
  size_t end = rest.size();
  // Walks back from the end: trailing separators first, then one component; a "." moves the end
  // before it and looks again, so "a/b/./" gives "b".
  while (end > 0) {
    while (end > 0 && is_path_separator(rest[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && !is_path_separator(rest[begin - 1])) --begin;
    std::string_view component = rest.substr(begin, end - begin);
    // Only separators were left, or nothing: the path is a bare root.
    if (component.empty()) return std::nullopt;
    if (component == ".") {
      end = begin;
      continue;
    }
    if (component == "..") return std::nullopt;
    return component;
  }
  return std::nullopt;
}

std::optional<std::string_view> file_extension(std::string_view file_name) {
  // ".." has its last dot at index 1 and would otherwise give an empty extension.
  if (file_name == "..") return std::nullopt;
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return file_name.substr(dot + 1);
}

std::string_view file_stem(std::string_view file_name) {
  if (file_name == "..") return file_name;
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

}  // namespace tavrin::core
