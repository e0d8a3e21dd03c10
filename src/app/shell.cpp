/*
 * Serialises the payload to compact JSON text and returns emit_text's result for it.
 */
#include "app/shell.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::app {

bool Shell::emit(std::string_view event, const nlohmann::ordered_json& payload) {
  return emit_text(event, core::write_json_compact(payload));
}

}  // namespace tavrin::app
