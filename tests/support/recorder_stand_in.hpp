// The stand-in for NDI's recording program (tests/peers/recording_program):
// where it is built, and a scenario for it with the events its instances
// logged.
#pragma once
#include "support/ndi_stand_in.hpp"
#include "support/scoped_env.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::test {

// The program, built beside the stand-in NDI runtime.
inline std::filesystem::path recorder_stand_in_program() { return ndi_stand_in_folder("recorder") / "ndi-record"; }

// Points the stand-in at `scenario` (its "log" is added) for the life of the
// object.
class RecorderStandIn {
 public:
  explicit RecorderStandIn(nlohmann::json scenario = nlohmann::json::object()) {
    scenario["log"] = (dir_.path() / "events.log").string();
    write_text_file(dir_.path() / "scenario.json", scenario.dump());
  }

  // What the instances logged so far, in order: {"output", "event", ...}.
  std::vector<nlohmann::json> events() const {
    std::error_code missing;
    if (!std::filesystem::exists(dir_.path() / "events.log", missing)) return {};
    std::istringstream in(read_text_file(dir_.path() / "events.log"));
    std::vector<nlohmann::json> out;
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }

  // The position of the first event `event` of the instance writing `output`.
  std::optional<std::size_t> find(const std::string& output, const std::string& event) const {
    const auto all = events();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i]["output"] == output && all[i]["event"] == event) return i;
    return std::nullopt;
  }

 private:
  TempDir dir_;
  ScopedEnv scenario_env_{"TAVRIN_RECORDER_SCENARIO", (dir_.path() / "scenario.json").string()};
};

}  // namespace tavrin::test
