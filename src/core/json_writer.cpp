/*
 * Serializes an nlohmann::json or ordered_json value to text by recursive descent. write appends
 * each value to one shared string and recurses into object members and array elements with the
 * depth one higher. A negative indent selects compact output. Otherwise each member or element
 * goes on its own line, indented by indent times its depth, and the closing bracket goes back to
 * the parent's depth. Keys and strings both go through append_json_string.
 */
#include "core/json_writer.hpp"

#include "core/json_number.hpp"

#include <cmath>

namespace tavrin::core {

namespace {

// Tested against indent at every layout choice below; the pretty writers pass 2 instead.
constexpr int compact = -1;

void newline(std::string& out, int indent, int depth) {
  out += '\n';
  // The indent is indent times depth spaces, so indent 2 at depth 3 gives six spaces.
  out.append(static_cast<size_t>(indent * depth), ' ');
}

// `indent` is the number of spaces per level, or `compact`.
template <typename Json>
void write(std::string& out, const Json& value, int indent, int depth) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::object: {
      // Empty containers stay on one line even in pretty mode; otherwise the closing newline would
      // produce "{" and "}" on separate lines with nothing between.
      if (value.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        // In pretty mode {"a":[1]} becomes "{", then "  \"a\": [", then "    1", then "  ]", then
        // "}", each on its own line.
        if (indent != compact) newline(out, indent, depth + 1);
        append_json_string(out, key);
        out += indent != compact ? ": " : ":";
        write(out, member, indent, depth + 1);
      }
      if (indent != compact) newline(out, indent, depth);
      out += '}';
      return;
    }
    case Type::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        if (indent != compact) newline(out, indent, depth + 1);
        write(out, element, indent, depth + 1);
      }
      if (indent != compact) newline(out, indent, depth);
      out += ']';
      return;
    }
    case Type::string:
      append_json_string(out, value.template get_ref<const std::string&>());
      return;
    case Type::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case Type::number_integer:
      out += std::to_string(value.template get<std::int64_t>());
      return;
    case Type::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      return;
    case Type::number_float: {
      const double d = value.template get<double>();
      // NaN and the infinities have no JSON form, so they are written as null.
      out += std::isfinite(d) ? format_shortest_double(d) : "null";
      return;
    }
    default:  // null; binary and discarded values never reach a writer
      out += "null";
      return;
  }
}

template <typename Json>
std::string write_text(const Json& value, int indent) {
  std::string out;
  write(out, value, indent, 0);
  return out;
}

}  // namespace

std::string write_json_compact(const nlohmann::json& value) { return write_text(value, compact); }
std::string write_json_compact(const nlohmann::ordered_json& value) { return write_text(value, compact); }
std::string write_json_pretty(const nlohmann::json& value) { return write_text(value, 2); }
std::string write_json_pretty(const nlohmann::ordered_json& value) { return write_text(value, 2); }

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    // Unsigned, so UTF-8 bytes of 0x80 and up compare above 0x20 and are copied unchanged instead
    // of reading as negative.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace tavrin::core
