/*
 * Points the process's NDI log at one file that lasts until the process exits. A gtest global
 * environment, registered during static initialization, sets the path before any test runs.
 * NdiLogSince notes the file's size when it is made, and text() returns only what was written
 * after that.
 */
#include "support/shared_ndi_log.hpp"

#include "ndi/ndi_log.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <system_error>

namespace tavrin::test {
namespace {

class SharedLogEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ndi::shared_ndi_log().set_path(shared_ndi_log_file()); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new SharedLogEnvironment);

std::uintmax_t size_now() {
  std::error_code missing;
  // A log that has not been written yet counts as size 0, so a reader made before the first line
  // still sees every line.
  const auto size = std::filesystem::file_size(shared_ndi_log_file(), missing);
  return missing ? 0 : size;
}

}  // namespace

const std::filesystem::path& shared_ndi_log_file() {
  // Function-local statics make the folder on first use and keep it until exit, so the returned
  // reference stays valid for every test.
  static const TempDir dir;
  static const std::filesystem::path file = dir.path() / "ndi.log";
  return file;
}

NdiLogSince::NdiLogSince() : start_(size_now()) {}

std::string NdiLogSince::text() const {
  if (!std::filesystem::exists(shared_ndi_log_file())) return {};
  const std::string text = read_text_file(shared_ndi_log_file());
  return start_ < text.size() ? text.substr(start_) : std::string();
}

}  // namespace tavrin::test
