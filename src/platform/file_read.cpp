#include "platform/file_read.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <system_error>
#include <unistd.h>

namespace tavrin::platform {
namespace {

// Reads `fd` to its end, or until it has given more than `limit` bytes, and
// closes it.
core::Result<std::string> read_and_close(int fd, std::size_t limit) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t wanted = std::min<std::size_t>(sizeof buffer, limit - bytes.size() + 1);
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
  return bytes;
}

int open_for_reading(const std::filesystem::path& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }

}  // namespace

core::Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path) {
  const int fd = open_for_reading(path);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return core::fail(std::generic_category().message(errno));
  }
  // One less than the largest size, so that one byte past it still counts.
  auto bytes = read_and_close(fd, std::numeric_limits<std::size_t>::max() - 1);
  if (!bytes) return core::fail(std::move(bytes.error()));
  return std::move(*bytes);
}

core::Result<std::optional<std::string>> read_file_up_to(const std::filesystem::path& path, std::size_t limit) {
  const int fd = open_for_reading(path);
  if (fd < 0) return core::fail(std::generic_category().message(errno));
  // One byte past the limit tells a file that is too large.
  auto bytes = read_and_close(fd, limit);
  if (!bytes) return core::fail(std::move(bytes.error()));
  if (bytes->size() > limit) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace tavrin::platform
