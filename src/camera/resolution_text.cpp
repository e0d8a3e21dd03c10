/*
 * Splits the camera's resolution texts into height and frame rate, and maps the three known
 * heights to their widths.
 */
#include "camera/resolution_text.hpp"

#include <charconv>

namespace tavrin::camera {
namespace {

std::uint32_t read_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // A "+" is dropped by hand, and a text that does not then start with a digit gives 0 before
  // from_chars sees it.
  if (text.empty() || text.front() < '0' || text.front() > '9') return 0;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text or overflow gives 0: in "1080P30fps" the rate part "30fps" does not parse to its
  // end, so the rate is 0.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

PictureFormat parse_resolution_text(std::string_view text) {
  const std::size_t p = text.find('P');
  if (p == std::string_view::npos) return {};
  const std::string_view size = text.substr(0, p);
  const std::size_t x = size.find('X');
  return {x == std::string_view::npos ? 0 : read_count(size.substr(x + 1)), read_count(text.substr(p + 1))};
}

std::optional<std::uint32_t> picture_width(std::uint32_t height) {
  switch (height) {
    case 720: return 1280;
    case 1080: return 1920;
    case 2160: return 3840;
    default: return std::nullopt;
  }
}

}  // namespace tavrin::camera
