// Shared by the app tests: the file the process's NDI log writes to.
#pragma once
#include <filesystem>

namespace tavrin::app::testing_support {

// Set before any test runs, so that set-up (which keeps the first log path)
// never points the log elsewhere.
const std::filesystem::path& shared_log_file();

}  // namespace tavrin::app::testing_support
