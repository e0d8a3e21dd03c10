// The NDI log of a test program that runs several tests in one process.
//
// The process's log keeps the first path it is given. Set-up would point it
// into the data folder of the program's first test, which goes with that
// test, and every later test's lines would be lost. A program that uses this
// file instead points the log, before any test runs, at one file of its own
// that lasts as long as the process.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrin::test {

// The file the process's NDI log writes to.
const std::filesystem::path& shared_ndi_log_file();

// What the file took from the reader's making on: the lines of one test.
class NdiLogSince {
 public:
  NdiLogSince();
  std::string text() const;

 private:
  std::uintmax_t start_ = 0;
};

}  // namespace tavrin::test
