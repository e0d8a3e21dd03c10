/*
 * Moves a settings file that could not be read to the first unused ".unreadable" name and logs
 * where it went.
 */
#include "platform/unreadable_file.hpp"

#include "core/app_log.hpp"
#include "platform/file_replace.hpp"

#include <system_error>

namespace tavrin::platform {
namespace {

// The first of `path` + ".unreadable", ".unreadable.1", ".unreadable.2", …
// that names nothing yet, or the system's text when that cannot be told.
core::Result<std::filesystem::path> free_kept_name(const std::filesystem::path& path) {
  // Number 0 gives ".unreadable" and 1 gives ".unreadable.1", so the copies kept by earlier runs
  // are skipped, not overwritten.
  for (unsigned number = 0;; ++number) {
    const std::string suffix = number == 0 ? ".unreadable" : ".unreadable." + std::to_string(number);
    std::filesystem::path kept = with_suffix(path, suffix);
    std::error_code error;
    // symlink_status does not follow links, so even a dangling symlink makes a name taken.
    const auto status = std::filesystem::symlink_status(kept, error);
    // Tested before the error code, so a missing name is free whatever the error holds.
    if (status.type() == std::filesystem::file_type::not_found) return kept;
    if (error) return core::fail(error.message());
  }
}

}  // namespace

core::Result<void> keep_unreadable_file(const std::filesystem::path& path, std::string_view reason) {
  const auto kept = free_kept_name(path);
  if (!kept) return core::fail(kept.error());
  std::error_code error;
  std::filesystem::rename(path, *kept, error);
  // The file was already gone, so there is nothing to keep and no warning is logged.
  if (error == std::errc::no_such_file_or_directory) return {};
  if (error) return core::fail(error.message());
  core::log_warning(path.filename().string() + " could not be read (" + std::string(reason) + "); it is kept as " +
                    kept->string());
  return {};
}

}  // namespace tavrin::platform
