/*
 * Reads the file in blocks of at most 64 KiB and never asks for more than one byte past `limit`. A
 * file over the limit is thus found after reading at most limit + 1 bytes, and it is reported as
 * absent.
 */
#include "platform/file_read_limited.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tavrin::platform {

core::Result<std::optional<std::string>> read_file_up_to(const std::filesystem::path& path, std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return core::fail(std::generic_category().message(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // One byte past the limit tells a file that is too large.
    const std::size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
    const ssize_t got = ::read(fd, buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return core::fail(std::generic_category().message(error));
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (got == 0 || bytes.size() > limit) break;
  }
  ::close(fd);
  // The descriptor is closed before either outcome is returned.
  if (bytes.size() > limit) return std::nullopt;
  return bytes;
}

}  // namespace tavrin::platform
