// The camera's resolution texts: width, a capital X, height, a capital P and
// the frame rate ("3840X2160P30").
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrin::camera {

struct PictureFormat {
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  bool operator==(const PictureFormat&) const = default;
};

// The height (between the first "X" before the first "P" and that "P") and
// the frame rate (after the "P"), each an unsigned 32-bit decimal with an
// optional leading "+"; a number that is missing or not such a decimal is 0,
// and both are 0 without a "P".
PictureFormat parse_resolution_text(std::string_view text);

// The width of the camera's pictures of `height`: 1280, 1920 and 3840 for 720,
// 1080 and 2160; none for any other height.
std::optional<std::uint32_t> picture_width(std::uint32_t height);

}  // namespace tavrin::camera
