// What counts as a clip's path on a camera's card.
#pragma once
#include <string_view>

namespace tavrin::camera {

// True exactly for "<folder>/<file>": one "/", each part 1 to 64 characters of
// ASCII letters, digits, "-", "." and "_", and neither part "." nor "..".
bool is_clip_path(std::string_view path);

}  // namespace tavrin::camera
