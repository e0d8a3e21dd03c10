/*
 * Formats a number with a fixed count of decimals through snprintf's "%.*f".
 */
#include "channel/readings/fixed_decimals.hpp"

#include <cstdio>

namespace tavrin::channel {

std::string fixed_decimals(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace tavrin::channel
