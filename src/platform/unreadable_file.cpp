#include "platform/unreadable_file.hpp"

#include "core/app_log.hpp"
#include "platform/file_replace.hpp"

#include <system_error>

namespace tavrin::platform {

core::Result<void> keep_unreadable_file(const std::filesystem::path& path, std::string_view reason) {
  const std::filesystem::path kept = with_suffix(path, ".unreadable");
  std::error_code error;
  std::filesystem::rename(path, kept, error);
  if (error == std::errc::no_such_file_or_directory) return {};
  if (error) return core::fail(error.message());
  core::log_warning(path.filename().string() + " could not be read (" + std::string(reason) + "); it is kept as " +
                    kept.string());
  return {};
}

}  // namespace tavrin::platform
