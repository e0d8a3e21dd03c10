// Keeping a settings file that could not be read, before a save replaces it.
#pragma once
#include "core/result.hpp"

#include <filesystem>
#include <string_view>

namespace tavrin::platform {

// Renames `path` to the first free name of `path` + ".unreadable",
// ".unreadable.1", ".unreadable.2" and so on, so that the copies kept by
// earlier runs stay, and says so on standard error with `reason`, why it could
// not be read. A file that is gone already is fine; another failure is the
// system's text.
core::Result<void> keep_unreadable_file(const std::filesystem::path& path, std::string_view reason);

}  // namespace tavrin::platform
