#include "camera/clip_file_name.hpp"

#include "core/unicode.hpp"

#include <mutex>
#include <set>

namespace tavrin::camera {
namespace {

constexpr std::size_t kLongestName = 120;  // characters
// Bytes in a file name on Linux. A wanted name leaves room in them for the
// number of a taken name (" " and up to ten digits), the extension and the
// download's ".part".
constexpr std::size_t kLongestFileName = 255;
constexpr std::size_t kNumberRoom = 11;
constexpr std::size_t kPartRoom = 5;

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// The wanted name as a file stem of at most `longest` bytes, cut between
// characters; empty when nothing usable is left.
std::string clean_name(std::string_view name, std::size_t longest) {
  const std::string_view trimmed = core::trim_white_space(name);
  std::string cleaned;
  std::size_t at = 0;
  for (std::size_t count = 0; count < kLongestName && at < trimmed.size(); ++count) {
    const std::size_t start = at;
    const char32_t c = core::next_code_point(trimmed, at);
    const bool replaced = c == U'/' || c == U':' || c == U'\\' || is_control(c);
    const std::string_view kept = replaced ? std::string_view("-") : trimmed.substr(start, at - start);
    if (cleaned.size() + kept.size() > longest) break;
    cleaned += kept;
  }
  // Blanks and dots go from both ends until neither is left there, so that a
  // name of only blanks and dots leaves nothing.
  std::string_view stem = cleaned;
  for (std::string_view before; before != stem;) {
    before = stem;
    stem = core::trim_white_space(stem);
    while (stem.starts_with('.')) stem.remove_prefix(1);
    while (stem.ends_with('.')) stem.remove_suffix(1);
  }
  return std::string(stem);
}

struct StemAndExtension {
  std::string stem;
  std::string extension;  // with its dot, or empty
};

StemAndExtension split_clip_file_name(std::string_view card_path, bool preview,
                                      const std::optional<std::string>& name) {
  const std::size_t slash = card_path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? card_path : card_path.substr(slash + 1);
  const std::size_t dot = file.rfind('.');
  const std::string_view card_stem = file.substr(0, dot);
  const std::string extension = dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
  if (name) {
    const std::size_t longest = kLongestFileName - kNumberRoom - kPartRoom - extension.size();
    if (std::string stem = clean_name(*name, longest); !stem.empty()) return {std::move(stem), extension};
  }
  return {preview ? std::string(card_stem) + "_720p" : std::string(card_stem), extension};
}

// The destinations that running downloads hold.
std::mutex held_mutex;
std::set<std::filesystem::path> held;

bool is_taken(const std::filesystem::path& candidate) {
  std::error_code error;
  return held.contains(candidate) || std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
}

}  // namespace

ClipFileReservation::ClipFileReservation(const std::filesystem::path& dir, std::string_view card_path, bool preview,
                                         const std::optional<std::string>& name) {
  const auto [stem, extension] = split_clip_file_name(card_path, preview, name);
  std::lock_guard lock(held_mutex);
  path_ = dir / (stem + extension);
  for (unsigned number = 2; is_taken(path_); ++number) {
    path_ = dir / (stem + " " + std::to_string(number) + extension);
  }
  held.insert(path_);
}

ClipFileReservation::~ClipFileReservation() {
  std::lock_guard lock(held_mutex);
  held.erase(path_);
}

}  // namespace tavrin::camera
