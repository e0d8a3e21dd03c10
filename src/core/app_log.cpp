/*
 * Writes log lines to standard error and, once a path is set, appends them to a file that is
 * renamed with a ".1" suffix when it reaches its size bound. app_log_line formats each entry,
 * AppLog::write sends it out under one mutex, and append_rotating handles the file.
 */
#include "core/app_log.hpp"

#include "core/utc_timestamp.hpp"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::core {
namespace {

std::string_view level_name(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::warning: return "warning";
    case LogLevel::error: return "error";
  }
  // Reached only for a value outside the enumerators.
  return "error";
}

// Appends `line` to `path` in one write, so that lines never interleave with
// another process's; starts a new file once the old one has reached `max_bytes`.
void append_rotating(const std::filesystem::path& path, std::uintmax_t max_bytes, std::string_view line) {
  struct stat info {};
  // A failed stat, as for a file not yet made, skips the rename. A failed rename is ignored, and
  // the line is then appended to the old file.
  if (::stat(path.c_str(), &info) == 0 && static_cast<std::uintmax_t>(info.st_size) >= max_bytes) {
    std::filesystem::path older = path;
    older += ".1";
    std::error_code ignored;
    std::filesystem::rename(path, older, ignored);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

}  // namespace

void AppLog::set_path(std::filesystem::path path, std::uintmax_t max_bytes) {
  std::lock_guard lock(mutex_);
  path_ = std::move(path);
  max_bytes_ = max_bytes;
}

void AppLog::write(LogLevel level, std::string_view text) {
  const std::string line = app_log_line(format_utc_timestamp(), level, text);
  // The line is formatted before locking; the lock keeps lines from different threads whole and in
  // the same order on both outputs.
  std::lock_guard lock(mutex_);
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (path_) append_rotating(*path_, max_bytes_, line);
}

AppLog& app_log() {
  static AppLog log;
  return log;
}

void log_info(std::string_view text) { app_log().write(LogLevel::info, text); }
void log_warning(std::string_view text) { app_log().write(LogLevel::warning, text); }
void log_error(std::string_view text) { app_log().write(LogLevel::error, text); }

std::string app_log_line(std::string_view timestamp, LogLevel level, std::string_view text) {
  std::string line(timestamp);
  line += ' ';
  line += level_name(level);
  line += ' ';
  line += text;
  line += '\n';
  return line;
}

}  // namespace tavrin::core
