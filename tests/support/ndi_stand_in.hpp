// The stand-in NDI runtime (tests/peers/ndi_runtime): its build folders, and
// a scenario for it with the log of the calls it got.
#pragma once
#include "support/scoped_env.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

// The folder of one build of the stand-in: "v6" (working), "no-cpu" (its
// initialisation fails) or "no-connect" (lacks NDIlib_recv_connect). The
// builds lie in TAVRIN_NDI_STAND_IN_DIR (set by ctest), else in ndi-stand-in/
// beside the test program.
inline std::filesystem::path ndi_stand_in_folder(std::string_view variant) {
  const char* dir = std::getenv("TAVRIN_NDI_STAND_IN_DIR");
  const std::filesystem::path builds =
      dir ? std::filesystem::path(dir) : std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ndi-stand-in";
  return builds / variant;
}

// Points the stand-in at `scenario` (its "callLog" is added) for the life of
// the object, with none of the runtime's folder variables set.
class NdiStandIn {
 public:
  explicit NdiStandIn(nlohmann::json scenario = nlohmann::json::object()) {
    scenario["callLog"] = (dir_.path() / "calls.log").string();
    write_text_file(dir_.path() / "scenario.json", scenario.dump());
  }

  // The calls so far, one line each.
  std::vector<std::string> calls() const {
    std::istringstream in(read_text_file(dir_.path() / "calls.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // How many calls began with `prefix`.
  std::size_t count_calls(std::string_view prefix) const {
    auto lines = calls();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
  }

 private:
  TempDir dir_;
  ScopedEnv scenario_env_{"TAVRIN_NDI_STAND_IN", (dir_.path() / "scenario.json").string()};
  ScopedEnv v6_env_{"NDI_RUNTIME_DIR_V6", std::nullopt};
  ScopedEnv v5_env_{"NDI_RUNTIME_DIR_V5", std::nullopt};
  ScopedEnv redist_env_{"NDILIB_REDIST_FOLDER", std::nullopt};
};

}  // namespace tavrin::test
