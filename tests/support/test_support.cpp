/*
 * TempDir makes a new, uniquely named folder under the system temporary directory and removes it,
 * with everything in it, when destroyed.
 */
#include "support/test_support.hpp"

#include <stdexcept>
#include <stdlib.h>

namespace tavrin::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removal errors are swallowed so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tavrin::test
