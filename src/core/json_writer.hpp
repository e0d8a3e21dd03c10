// Exact JSON writers. Objects keep the order of the value: nlohmann::json
// holds its keys sorted by their UTF-8 bytes, nlohmann::ordered_json in the
// order they were added. Neither layout ends with a line break.
//
// Strings: `"` and `\` are escaped with a backslash; backspace, tab, line
// feed, form feed and carriage return as \b \t \n \f \r; other characters
// below U+0020 as \u00XX (lower-case hex); everything else, "/" and non-ASCII
// included, is written as it is. Integers in plain decimal; doubles in the
// shortest round-trip form with a fraction on whole numbers (2.0), null when
// not finite.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::core {

// No white space at all.
std::string write_json_compact(const nlohmann::json& value);
std::string write_json_compact(const nlohmann::ordered_json& value);

// Two-space indentation, one member or element per line, ": " after keys;
// empty objects and arrays as {} and [].
std::string write_json_pretty(const nlohmann::json& value);
std::string write_json_pretty(const nlohmann::ordered_json& value);

// The value, or null when there is none.
template <typename T>
nlohmann::ordered_json json_or_null(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// Appends `text` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tavrin::core
