/*
 * Checks how the MIDI input state becomes the status that is sent out: the JSON text, the short
 * description of the last message, and the snapshot built from the shared values with sorted port
 * names.
 */
#include "midi/midi_input_state.hpp"
#include "midi/midi_status.hpp"

#include <gtest/gtest.h>

namespace tavrin::midi {
namespace {

// Builds a state from only the three no-op sinks.
std::shared_ptr<MidiInputState> make_state() {
  return std::make_shared<MidiInputState>([](MidiMessage) {}, [](std::int32_t, desk::MidiBinding) {},
                                          [](MidiStatus) {});
}

TEST(MidiStatusJson, NullsWhileNotLearningAndBeforeTheFirstMessage) {
  EXPECT_EQ(midi_status_json({}), R"({"sources":[],"learningFor":null,"lastReceived":null})");
}

TEST(MidiStatusJson, CatalogueSlotIsNegative) {
  EXPECT_EQ(midi_status_json({{"A", "b"}, -5, "NOTE 60 \u00B7 CH 1"}),
            "{\"sources\":[\"A\",\"b\"],\"learningFor\":-5,\"lastReceived\":\"NOTE 60 \u00B7 CH 1\"}");
}

// The first argument picks NOTE (0) or CC (1). Channels are stored from 0 and shown from 1, so 15
// shows as CH 16.
TEST(DescribeMidiMessage, CountsChannelsFromOne) {
  EXPECT_EQ(describe_midi_message(0, 0, 60), "NOTE 60 \u00B7 CH 1");
  EXPECT_EQ(describe_midi_message(1, 15, 74), "CC 74 \u00B7 CH 16");
}

TEST(BuildMidiStatus, SortsPortNamesByBytes) {
  auto state = make_state();
  state->values.set({.learning = 3,
                     .last_received = MidiInputState::LastReceived{1, 15, 74},
                     .ports = {{"k1", "nanoKONTROL"}, {"k2", "X-Touch"}, {"k3", "Launch"}, {"k4", "X-Touch"}}});
  const MidiStatus status = midi_status_snapshot(*state);
  // Sorting is by byte value, so the names starting in capitals come before nanoKONTROL, and both
  // X-Touch entries are kept.
  EXPECT_EQ(status.sources, (std::vector<std::string>{"Launch", "X-Touch", "X-Touch", "nanoKONTROL"}));
  EXPECT_EQ(status.learningFor, 3);
  EXPECT_EQ(status.lastReceived, "CC 74 \u00B7 CH 16");
}

}  // namespace
}  // namespace tavrin::midi
