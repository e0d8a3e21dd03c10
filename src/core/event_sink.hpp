// Where the core's named events go: every window of the application. The
// shell implements it; tests use the recording fake in
// tests/support/recording_shell.hpp.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string_view>

namespace tavrin::core {

class EventSink {
 public:
  virtual ~EventSink() = default;

  // Sends a named event to every window; `payload_json` is its payload as
  // compact JSON text, members in the order the event defines. Returns false
  // when it could not be sent; callers ignore that and their change stands.
  // Called from any thread.
  virtual bool emit_text(std::string_view event, std::string_view payload_json) = 0;

  // emit_text with `payload` written as compact JSON. Members keep the order
  // of the value: a plain nlohmann::json has its keys sorted.
  bool emit(std::string_view event, const nlohmann::ordered_json& payload);
};

}  // namespace tavrin::core
