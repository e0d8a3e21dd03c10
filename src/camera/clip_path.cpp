/*
 * Checks a card path: exactly one split at the first slash into a folder part and a file part,
 * each checked by the same rule.
 */
#include "camera/clip_path.hpp"

#include <algorithm>

namespace tavrin::camera {
namespace {

constexpr std::size_t kLongestPart = 64;

bool is_clip_path_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

bool is_clip_path_part(std::string_view part) {
  // Dots are otherwise allowed, so "." and ".." must be refused by name.
  return !part.empty() && part.size() <= kLongestPart && part != "." && part != ".." &&
         std::ranges::all_of(part, is_clip_path_character);
}

}  // namespace

bool is_clip_path(std::string_view path) {
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return false;
  // A second slash lands in the file part and fails the character rule, so "a/b/c" is refused.
  return is_clip_path_part(path.substr(0, slash)) && is_clip_path_part(path.substr(slash + 1));
}

}  // namespace tavrin::camera
