// The shared diagnostic log "ndi.log": one line per call, appended, each
// stamped with the Unix time in seconds modulo 100000.
#pragma once
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::ndi {

class NdiLog {
 public:
  // Sets the file once; later paths are ignored. Until it is set, lines are
  // dropped.
  void set_path(std::filesystem::path path);

  // Appends "[SSSSS] " + text + "\n". Every failure is silent.
  void append(std::string_view text) const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> path_;
};

// The log of the process.
NdiLog& shared_ndi_log();

// append() on the log of the process.
void append_ndi_log(std::string_view text);

// One line of the log for a clock reading of `unix_seconds` (0 before 1970).
std::string ndi_log_line(long long unix_seconds, std::string_view text);

}  // namespace tavrin::ndi
