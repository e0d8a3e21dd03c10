// What the core needs of the desktop shell. The Qt shell implements it; tests
// use the recording fake in tests/support/recording_shell.hpp.
#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tavrin::app {

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends a named event with its JSON payload to every window. Returns false
  // when it could not be sent; callers ignore that and their change stands.
  virtual bool emit(std::string_view event, const nlohmann::json& payload) = 0;
};

}  // namespace tavrin::app
