/*
 * Loops on write until every byte is out. A partial write drops the written bytes from the view
 * and the rest is tried again, EINTR retries the same bytes, and any other error ends the loop
 * with its errno text.
 */
#include "platform/fd_write.hpp"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace tavrin::platform {

std::string system_error_text(int error) { return std::generic_category().message(error); }

core::Result<void> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return core::fail(system_error_text(errno));
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace tavrin::platform
