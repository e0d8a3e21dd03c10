#include "platform/unreadable_file.hpp"

#include "platform/file_replace.hpp"

#include <cstdio>
#include <system_error>

namespace tavrin::platform {

core::Result<void> keep_unreadable_file(const std::filesystem::path& path, std::string_view reason) {
  const std::filesystem::path kept = with_suffix(path, ".unreadable");
  std::error_code error;
  std::filesystem::rename(path, kept, error);
  if (error == std::errc::no_such_file_or_directory) return {};
  if (error) return core::fail(error.message());
  std::fprintf(stderr, "%s could not be read (%.*s); it is kept as %s\n", path.filename().c_str(),
               static_cast<int>(reason.size()), reason.data(), kept.c_str());
  return {};
}

}  // namespace tavrin::platform
