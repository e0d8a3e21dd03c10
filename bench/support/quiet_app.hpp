// What a whole-application benchmark runs in: a shell whose events go nowhere
// (the page's side is not measured) and folders of its own, removed
// afterwards.
#pragma once
#include "app/shell.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin::bench_support {

class QuietShell : public app::Shell {
 public:
  bool emit_text(std::string_view, std::string_view) override { return true; }
  core::Result<void> install_menu() override { return {}; }
  core::Result<void> open_recording_window() override { return {}; }
  core::Result<void> open_clips_window(std::size_t, const std::string&) override { return {}; }
};

// A temporary folder named after `name`, made the application's
// configuration and data folders.
struct Folders {
  explicit Folders(const std::string& name) {
    std::string pattern = "/tmp/tavrin-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    root = pattern;
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  }
  ~Folders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  Folders(const Folders&) = delete;
  Folders& operator=(const Folders&) = delete;
  std::filesystem::path root;
};

}  // namespace tavrin::bench_support
