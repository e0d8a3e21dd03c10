/*
 * Drives MIDI parsing and learn mode through a fake port and records what each sink receives. The
 * MidiInput helper opens one fake port by scanning; each deliver then hands raw bytes to the state
 * as a port would. Parsed messages, learned bindings and published statuses are appended under one
 * mutex and read back as copies. Running status is kept across deliveries, so every case uses a
 * fresh MidiInput.
 */
#include "midi/midi_input_handler.hpp"
#include "midi/midi_input_state.hpp"
#include "midi/midi_port_scan.hpp"
#include "support/fake_midi_ports.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tavrin::midi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A MIDI input with one open fake port "pad" and what its sinks were given.
class MidiInput {
 public:
  // Scanning opens the pad port and publishes a status. That status is dropped, so later counts
  // include only statuses caused by deliveries.
  MidiInput() {
    ports_->set_ports({{"Pad", "pad"}});
    scan_midi_ports(state);
    forget_statuses();
  }

  // The fake reports whether it could deliver to pad; a false result stops the test at once.
  void deliver(const Bytes& bytes) { ASSERT_TRUE(ports_->deliver("pad", bytes)); }

  // Sets the slot that learn mode captures into; a negative slot is used below as well.
  void learn(std::int32_t slot) {
    state->values.update([slot](MidiInputState::Values& values) { values.learning = slot; });
  }

  // Copies are taken under the lock, so a caller never reads a vector while a sink appends to it.
  std::vector<MidiMessage> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<std::pair<std::int32_t, desk::MidiBinding>> learned() {
    std::lock_guard lock(mutex_);
    return learned_;
  }
  std::vector<MidiStatus> statuses() {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  void forget_statuses() {
    std::lock_guard lock(mutex_);
    statuses_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<MidiMessage> messages_;
  std::vector<std::pair<std::int32_t, desk::MidiBinding>> learned_;
  std::vector<MidiStatus> statuses_;
  std::shared_ptr<test::FakeMidiPorts> ports_ = std::make_shared<test::FakeMidiPorts>();

 public:
  std::shared_ptr<MidiInputState> state = std::make_shared<MidiInputState>(
      [this](MidiMessage message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
      },
      [this](std::int32_t slot, desk::MidiBinding binding) {
        std::lock_guard lock(mutex_);
        learned_.emplace_back(slot, binding);
      },
      [this](MidiStatus status) {
        std::lock_guard lock(mutex_);
        statuses_.push_back(std::move(status));
      },
      ports_);
};

// Builds a note message: kind 0, then channel, note number, whether it is a release, and value.
MidiMessage note(std::uint8_t number, std::uint8_t value, bool released, std::uint8_t channel = 0) {
  return {0, channel, number, released, value};
}

TEST(MidiInputParsing, KeepsNotesAndControlChangesByRunningStatusAcrossDeliveries) {
  struct Case {
    const char* what;
    std::vector<Bytes> deliveries;
    std::vector<MidiMessage> messages;
  };
  // Status bytes follow the MIDI standard, with n the channel: 0x9n note on, 0x8n note off, 0xBn
  // control change, 0xCn program change (one data byte) and 0xEn pitch bend. 0xF0 starts system
  // exclusive and 0xF8 is clock. Note on at velocity 0, note off at any value and a control change
  // to 0 all count as releases.
  const Case cases[] = {
      {"running status", {{0x90, 0x3C, 0x40, 0x3C, 0x00}}, {note(60, 64, false), note(60, 0, true)}},
      {"a clock byte keeps running status",
       {{0x90, 0x3C, 0x40, 0xF8, 0x3C, 0x00}},
       {note(60, 64, false), note(60, 0, true)}},
      {"system exclusive clears running status", {{0x90, 0x3C, 0x40, 0xF0, 0x3C, 0x00}}, {note(60, 64, false)}},
      {"program change and pitch bend stepped over", {{0xC5, 0x10}, {0xE0, 0x00, 0x40}}, {}},
      {"program change by running status", {{0xC5, 0x10, 0x11, 0x90, 0x3C, 0x40}}, {note(60, 64, false)}},
      {"incomplete, then one data byte more", {{0x90, 0x3C}, {0x40}}, {}},
      {"running status kept for the next delivery",
       {{0x92, 0x3C, 0x40}, {0x3D, 0x41}},
       {note(60, 64, false, 2), note(61, 65, false, 2)}},
      {"a status byte as first data byte", {{0x90, 0x90, 0x3C, 0x40}}, {note(60, 64, false)}},
      {"a status byte as second data byte", {{0x90, 0x3C, 0x91, 0x3D, 0x41}}, {note(61, 65, false, 1)}},
      {"note off", {{0x8F, 0x3C, 0x40}}, {note(60, 64, true, 15)}},
      {"control change to 0 is released", {{0xB0, 0x07, 0x00}}, {{1, 0, 7, true, 0}}},
      {"data without a status", {{0x3C, 0x40}, {0xB3, 0x07, 0x7F}}, {{1, 3, 7, false, 127}}},
  };
  // A new MidiInput per case keeps running status from one case out of the next. A split 0x90 0x3C
  // then 0x40 gives nothing, so a partial message is not carried over even though its status is.
  for (const auto& c : cases) {
    MidiInput input;
    for (const auto& bytes : c.deliveries) input.deliver(bytes);
    EXPECT_EQ(input.messages(), c.messages) << c.what;
    // Every kept message publishes the status, and nothing else does.
    EXPECT_EQ(input.statuses().size(), c.messages.size()) << c.what;
  }
}

TEST(MidiInputLearning, SwallowsReleasesCapturesThePressAndThenPassesMessagesOn) {
  MidiInput input;
  // Slot 3 waits for a press. The note off and the velocity-0 note on are releases: neither is
  // learned or passed on, yet each publishes a status.
  input.learn(3);
  input.deliver({0x80, 0x3C, 0x40});
  input.deliver({0x90, 0x3C, 0x00});
  EXPECT_TRUE(input.messages().empty());
  EXPECT_TRUE(input.learned().empty());
  ASSERT_EQ(input.statuses().size(), 2u);
  EXPECT_EQ(input.statuses().back().learningFor, 3);
  EXPECT_EQ(input.statuses().back().lastReceived, "NOTE 60 \u00B7 CH 1");

  // Velocity 1 is a press. It is learned for slot 3 as a note on channel 0, number 60, learning
  // ends, and the press itself is not passed on.
  input.deliver({0x90, 0x3C, 0x01});
  const std::vector<std::pair<std::int32_t, desk::MidiBinding>> learned{{3, {desk::MidiBindingKind::Note, 0, 60}}};
  EXPECT_EQ(input.learned(), learned);
  EXPECT_TRUE(input.messages().empty());
  EXPECT_EQ(input.statuses().back().learningFor, std::nullopt);

  // With learning over, the same note reaches the message sink.
  input.deliver({0x90, 0x3C, 0x40});
  EXPECT_EQ(input.messages(), std::vector<MidiMessage>{note(60, 64, false)});

  // A control change is captured at any value, 0 included.
  input.learn(-2);
  input.deliver({0xBF, 0x4A, 0x00});
  EXPECT_EQ(input.learned().back(), std::make_pair(-2, desk::MidiBinding{desk::MidiBindingKind::ControlChange, 15, 74}));
  EXPECT_EQ(input.statuses().back().lastReceived, "CC 74 \u00B7 CH 16");
  // Only the earlier passed-on note remains; the captured control change was not passed on.
  EXPECT_EQ(input.messages().size(), 1u);
}

TEST(MidiInputState, LastReferenceClosesThePortsAndLaterDeliveriesDoNothing) {
  auto ports = std::make_shared<test::FakeMidiPorts>();
  ports->set_ports({{"Pad", "pad"}});
  int messages = 0;
  auto state = std::make_shared<MidiInputState>([&messages](MidiMessage) { ++messages; },
                                                [](std::int32_t, desk::MidiBinding) {}, [](MidiStatus) {}, ports);
  scan_midi_ports(state);
  ASSERT_EQ(ports->open_ports(), std::vector<std::string>{"pad"});
  std::uint8_t running_status = 0;
  // handle_midi_input takes a weak reference and its own running-status byte.
  const std::weak_ptr<MidiInputState> weak = state;
  // Dropping the last reference closes the open port.
  state.reset();
  EXPECT_TRUE(ports->open_ports().empty());
  const Bytes bytes{0x90, 0x3C, 0x40};
  // The weak reference has expired, so the bytes are dropped and the message sink is not called.
  handle_midi_input(weak, bytes, running_status);
  EXPECT_EQ(messages, 0);
}

}  // namespace
}  // namespace tavrin::midi
