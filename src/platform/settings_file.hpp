// Saving a settings file of the user's (desk.json, recording.json).
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::platform {

// Makes the file's folder (mode 0700) and replaces the file's whole content
// with `text` through a ".saving" file beside it, given `permissions`. When
// `unreadable` holds why start-up could not read the file, that file is first
// kept as ".unreadable" (or the next free ".unreadable.<n>", see
// keep_unreadable_file) and `unreadable` is cleared. Errors are the system's
// text, or "the unreadable <name> could not be kept (…)".
core::Result<void> save_settings_file(const std::filesystem::path& path, std::optional<std::string>& unreadable,
                                      std::string_view text, std::filesystem::perms permissions);

}  // namespace tavrin::platform
