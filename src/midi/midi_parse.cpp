/*
 * Parses raw MIDI bytes into messages. A channel status byte sets the running status, which lives
 * in the caller's byte between deliveries. Data bytes are then taken in groups of data_length.
 * Only note on, note off and control change produce messages.
 */
#include "midi/midi_parse.hpp"

namespace tavrin::midi {
namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;

bool is_status(std::uint8_t byte) { return (byte & 0x80) != 0; }

// Program change and channel pressure carry one data byte, the others two.
std::size_t data_length(std::uint8_t status) {
  const std::uint8_t type = status & 0xF0;
  return type == 0xC0 || type == 0xD0 ? 1 : 2;
}

}  // namespace

std::vector<MidiMessage> parse_midi_bytes(std::span<const std::uint8_t> bytes, std::uint8_t& running_status) {
  std::vector<MidiMessage> messages;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    // 0xF8 to 0xFF may come between any two bytes without disturbing the message being read.
    if (b >= 0xF8) {  // real-time: running status stays
      ++i;
      continue;
    }
    // 0xF0 to 0xF7 clear running status, so the data bytes that follow are then skipped one by one
    // by the branch below.
    if (b >= 0xF0) {  // system common and system exclusive
      running_status = 0;
      ++i;
      continue;
    }
    if (is_status(b)) {
      running_status = b;
      ++i;
    } else if (running_status == 0) {
      ++i;
      continue;
    }
    const std::size_t length = data_length(running_status);
    // For {0x90, 0x3C} only one data byte follows the status, so parsing stops; running status
    // stays 0x90 but the 0x3C is lost.
    if (bytes.size() - i < length) break;
    // A status byte where data was expected becomes the new status on the next pass.
    if (is_status(bytes[i])) continue;  // parsing goes on at that byte
    // When the second data byte is a status, the first is dropped and parsing resumes at that
    // status.
    if (length == 2 && is_status(bytes[i + 1])) {
      ++i;
      continue;
    }
    const std::uint8_t type = running_status & 0xF0;
    const std::uint8_t channel = running_status & 0x0F;
    if (length == 2) {
      const std::uint8_t number = bytes[i];
      const std::uint8_t value = bytes[i + 1];
      if (type == kNoteOff) messages.push_back({0, channel, number, true, value});
      // A note-on of velocity 0 counts as a release.
      if (type == kNoteOn) messages.push_back({0, channel, number, value == 0, value});
      // A control change to 0 is also flagged released.
      if (type == kControlChange) messages.push_back({1, channel, number, value == 0, value});
    }
    // Other message types make no message but still use up their data bytes.
    i += length;
  }
  return messages;
}

}  // namespace tavrin::midi
