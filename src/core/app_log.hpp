// The application's log "tavrin.log": one line per entry, stamped with the UTC
// time and the level, e.g. "2026-03-01T18:04:09Z error task failed: ...".
// Every line also goes to the standard error, as it did before the file is
// known; from then on the file keeps it too. When the file reaches its size
// bound it is renamed to "tavrin.log.1" (replacing the older one) and a new
// file is started, so the log never holds more than twice the bound.
#pragma once
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::core {

enum class LogLevel { debug, info, warning, error };

class AppLog {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 1024 * 1024;

  // Sets the file (each set-up of the application names it again).
  void set_path(std::filesystem::path path, std::uintmax_t max_bytes = kDefaultMaxBytes);

  // Writes one line; every failure to write the file is silent.
  void write(LogLevel level, std::string_view text);

 private:
  std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
  std::uintmax_t max_bytes_ = kDefaultMaxBytes;
};

// The log of the process.
AppLog& app_log();

void log_info(std::string_view text);
void log_warning(std::string_view text);
void log_error(std::string_view text);

// One line of the log, line break included.
std::string app_log_line(std::string_view timestamp, LogLevel level, std::string_view text);

}  // namespace tavrin::core
