/*
 * Checks that rtmidi_product_name removes a trailing space followed by digits, a colon and digits.
 * The name stays whole when either number is missing, when a non-digit touches the numbers, or
 * when nothing comes before them.
 */
#include "platform/rtmidi_ports.hpp"

#include <gtest/gtest.h>

namespace tavrin::platform {
namespace {

TEST(RtMidiProductName, DropsOnlyATrailingSequencerAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"nanoKONTROL2:nanoKONTROL2 MIDI 1 20:0", "nanoKONTROL2:nanoKONTROL2 MIDI 1"},
      {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0"},
      {"sender:out", "sender:out"},
      {"Pad 20:", "Pad 20:"},
      {"Pad x20:0", "Pad x20:0"},
      {"Pad 20:0a", "Pad 20:0a"},
      {"20:0", "20:0"},
      {"", ""},
  };
  for (const auto& [port, product] : cases) EXPECT_EQ(rtmidi_product_name(port), product) << port;
}

}  // namespace
}  // namespace tavrin::platform
