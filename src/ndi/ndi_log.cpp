/*
 * Writes the process's diagnostic log. The path is fixed once under a mutex. Each append copies
 * the path out, opens the file for appending, writes one stamped line and closes the file again.
 */
#include "ndi/ndi_log.hpp"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tavrin::ndi {

void NdiLog::set_path(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  // Only the first path is kept, so a later call cannot move the log somewhere else.
  if (!path_) path_ = std::move(path);
}

void NdiLog::append(std::string_view text) const {
  std::optional<std::filesystem::path> path;
  {
    std::lock_guard lock(mutex_);
    // The copy is taken under the lock so that opening and writing the file happen without holding
    // the mutex.
    path = path_;
  }
  if (!path) return;
  // The file is reopened on every call: O_APPEND puts each write at the current end, and O_CREAT
  // makes the file on first use. A failed open drops the line.
  const int fd = ::open(path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string line = ndi_log_line(std::chrono::duration_cast<std::chrono::seconds>(now).count(), text);
  // One write per line, so that lines of concurrent writers never interleave.
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

NdiLog& shared_ndi_log() {
  static NdiLog log;
  return log;
}

void append_ndi_log(std::string_view text) { shared_ndi_log().append(text); }

std::string ndi_log_line(long long unix_seconds, std::string_view text) {
  char stamp[16];
  // Example: 1234567 seconds gives 1234567 % 100000 = 34567, so "[34567] ". A negative reading
  // gives "[00000] ". The 16-byte buffer holds the 8 characters plus the terminator.
  std::snprintf(stamp, sizeof stamp, "[%05lld] ", unix_seconds < 0 ? 0LL : unix_seconds % 100000);
  std::string line(stamp);
  line += text;
  line += '\n';
  return line;
}

}  // namespace tavrin::ndi
