/*
 * Serialises the payload as compact JSON, keeping its member order, and passes it to the virtual
 * emit_text.
 */
#include "core/event_sink.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::core {

bool EventSink::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  return emit_text(event, write_json_compact(payload));
}

}  // namespace tavrin::core
