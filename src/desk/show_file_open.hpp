// Opening a show file as far as it can fail: reading it, checking that it is
// a show and that its format is one this build knows. Nothing is changed.
#pragma once
#include "core/result.hpp"
#include "desk/show_file.hpp"

#include <cstddef>
#include <filesystem>

namespace tavrin::desk {

// No show comes near this size; a larger file is refused before it is parsed.
inline constexpr std::size_t kShowFileSizeLimit = 16 * 1024 * 1024;

// Blocking. The show in the file at `path`, or the message for the operator:
// "Could not open the show: " (the file cannot be read or is not UTF-8),
// "That file is not a Tavrin show: " (too large, or not a show) followed by
// the reason, or the newer-format message.
core::Result<ShowFile> read_show_file(const std::filesystem::path& path);

}  // namespace tavrin::desk
