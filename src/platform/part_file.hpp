// A file written piece by piece beside its final name, and given that name
// only if nothing has taken it meanwhile.
#pragma once
#include "core/result.hpp"

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tavrin::platform {

class PartFile {
 public:
  // Opens `path` for writing, emptied; a symbolic link at `path` is refused,
  // never followed. Fails with the system's description.
  static core::Result<PartFile> create(const std::filesystem::path& path);
  ~PartFile();
  PartFile(PartFile&& other) noexcept;
  PartFile& operator=(PartFile&& other) = delete;

  core::Result<void> write(std::string_view bytes);
  // Closes the file, reporting a write error the system kept until now.
  core::Result<void> close();

 private:
  explicit PartFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Renames `from` to `to` unless something is at `to` already (then the error
// is std::errc::file_exists and both stay as they are).
std::expected<void, std::error_code> rename_no_replace(const std::filesystem::path& from,
                                                       const std::filesystem::path& to);

}  // namespace tavrin::platform
