// Replacing a file's whole content so that readers only ever see the old
// content or the new, never a torn mix: the bytes go to a temporary file
// beside the target, are flushed to the disk, and the temporary file is then
// renamed over the target.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace tavrin::platform {

// Writes `content` to `temporary` (created or truncated, with `permissions`),
// flushes it and renames it over `target`. On failure the temporary file is
// removed, the target is left as it was, and the error is the system's text.
core::Result<void> replace_file(const std::filesystem::path& target, const std::filesystem::path& temporary,
                                std::string_view content, std::filesystem::perms permissions);

// `path` with `suffix` added to its file name: the name of a file kept beside it.
std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix);

// Creates `folder` and any missing parents, each new one with `permissions`.
// Folders that exist already are left as they are.
core::Result<void> create_folders(const std::filesystem::path& folder, std::filesystem::perms permissions);

}  // namespace tavrin::platform
