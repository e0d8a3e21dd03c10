/*
 * Reads one non-negative integer field from a JSON object and turns every other shape, including
 * 1.0 or -1, into 0.
 */
#include "camera/json_count.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {

std::uint64_t json_count(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return 0;
  const auto value = object.find(key);
  if (value == object.end() || !value->is_number_unsigned()) return 0;
  return value->get<std::uint64_t>();
}

}  // namespace tavrin::camera
