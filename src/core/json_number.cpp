/*
 * Lays out the shortest round-trip digits from std::to_chars in plain or exponent notation, so
 * that every result has a decimal point or an exponent.
 */
#include "core/json_number.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace tavrin::core {

std::string format_shortest_double(double value) {
  if (value == 0.0) return std::signbit(value) ? "-0.0" : "0.0";

  // to_chars gives the shortest round-trip digits; lay them out again.
  char buffer[64];
  // Scientific form such as "1.5e-07": the mantissa's digits without the point go to `digits`
  // ("15"), the exponent, here -7, to `exponent`.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, static_cast<size_t>(end - buffer));

  std::string out;
  if (scientific.front() == '-') {
    out += '-';
    scientific.remove_prefix(1);
  }
  const size_t e = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exponent_text = scientific.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // Whole numbers padded with zeros: 1e2 has digits "1" and point 3, giving "100.0".
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<size_t>(point));
    out += '.';
    out += digits.substr(static_cast<size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  } else {
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

}  // namespace tavrin::core
