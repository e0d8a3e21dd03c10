/*
 * Registers a gtest global environment that, before any test runs, points the process's NDI log at
 * ndi.log in a temporary folder. The folder is held in a function-local static, so it lasts for
 * the whole process.
 */
#include "unit/app/app_test_support.hpp"

#include "ndi/ndi_log.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

namespace tavrin::app::testing_support {
namespace {

class SharedLogEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ndi::shared_ndi_log().set_path(shared_log_file()); }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new SharedLogEnvironment);

}  // namespace

const std::filesystem::path& shared_log_file() {
  static test::TempDir dir;
  static const std::filesystem::path file = dir.path() / "ndi.log";
  return file;
}

}  // namespace tavrin::app::testing_support
