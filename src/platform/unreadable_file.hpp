// Keeping a settings file that could not be read, before a save replaces it.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace tavrin::platform {

// Renames `path` to `path` + ".unreadable" (replacing an older one) and says
// so on standard error with `reason`, why it could not be read. A file that is
// gone already is fine; another failure is the system's text.
core::Result<void> keep_unreadable_file(const std::filesystem::path& path, std::string_view reason);

}  // namespace tavrin::platform
