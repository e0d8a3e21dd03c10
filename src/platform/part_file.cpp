/*
 * PartFile owns one writing descriptor from create until close. After close fd_ is -1, so writes
 * fail with EBADF and the destructor's own close does nothing and drops any error.
 * rename_no_replace then moves the finished file to its final name.
 */
#include "platform/part_file.hpp"

#include "platform/fd_write.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin::platform {

core::Result<PartFile> PartFile::create(const std::filesystem::path& path) {
  // O_TRUNC empties a file that exists; a new file gets 0644, narrowed by the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return core::fail(system_error_text(errno));
  return PartFile(fd);
}

PartFile::~PartFile() { (void)close(); }

PartFile::PartFile(PartFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

core::Result<void> PartFile::write(std::string_view bytes) {
  if (fd_ < 0) return core::fail(system_error_text(EBADF));
  return write_all(fd_, bytes);
}

core::Result<void> PartFile::close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  // The descriptor counts as released before ::close runs, so a failed close is never tried again
  // on it.
  fd_ = -1;
  if (::close(fd) != 0) return core::fail(system_error_text(errno));
  return {};
}

std::expected<void, std::error_code> rename_no_replace(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  // Only EINVAL and ENOSYS lead to the fallback. Every other error, EEXIST included, is returned
  // as it is.
  if (errno != EINVAL && errno != ENOSYS) return std::unexpected(std::error_code(errno, std::generic_category()));
  // A file system without the no-replace rename: a new link fails on any
  // name that exists, and the old name goes after it.
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  ::unlink(from.c_str());
  return {};
}

}  // namespace tavrin::platform
