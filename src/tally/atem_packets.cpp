/*
 * Reads ATEM datagrams into one session's state and builds the hello and acknowledgement packets.
 * handle_atem_datagram checks the 12-byte header, answers hellos, builds acks, and walks the
 * length-prefixed commands, letting read_command update the program, preview and input tables;
 * when any of them changed, current_states turns the session into one tally table.
 */
#include "tally/atem_packets.hpp"

#include "core/big_endian.hpp"

#include <algorithm>
#include <string>

namespace tavrin::tally {
namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kCommandHeaderSize = 8;
constexpr std::uint8_t kFlagAckRequested = 0x08;
constexpr std::uint8_t kFlagHello = 0x10;
constexpr std::uint8_t kFlagAck = 0x80;
// Byte 12 of a hello answer when the switcher will not open the session.
constexpr std::uint8_t kHelloRefused = 0x03;

// The ack carries length 12 in byte 1, echoes the session id from bytes 2–3 and the received
// packet id from bytes 10–11.
AtemAck build_ack(std::span<const std::uint8_t> datagram) {
  return {kFlagAck, kHeaderSize, datagram[2], datagram[3], datagram[10], datagram[11], 0, 0, 0, 0, 0, 0};
}

// Bit 0 means program, bit 1 preview; when both are set, program is returned.
TallyState input_state(std::uint8_t bits) {
  if (bits & 0x01) return TallyState::Program;
  if (bits & 0x02) return TallyState::Preview;
  return TallyState::Off;
}

// Reads one command; true when it changed what the session knows.
bool read_command(std::span<const std::uint8_t> command, AtemSessionState& session) {
  // The name sits in bytes 4–7; callers pass only commands of at least 8 bytes.
  const std::string_view name(reinterpret_cast<const char*>(command.data()) + 4, 4);
  if (name == "TlIn" && command.size() >= 10) {
    const std::size_t count = core::big_endian_u16(command, 8);
    // The count is in bytes 8–9 and one byte per input follows from byte 10; for count 3 the
    // command needs 13 bytes and input 1 is read from byte 10.
    if (count == 0 || command.size() < count + 10) return false;
    TallyStates table;
    for (std::size_t input = 1; input <= count; ++input)
      insert_tally_state(table, std::to_string(input), input_state(command[9 + input]));
    session.inputs = std::move(table);
    return true;
  }
  if ((name == "PrgI" || name == "PrvI") && command.size() >= 12) {
    auto& bus = name == "PrgI" ? session.program : session.preview;
    // Byte 8 is the mix-effect index and bytes 10–11 the source; a later command for the same
    // index replaces the earlier source.
    bus.insert_or_assign(command[8], core::big_endian_u16(command, 10));
    return true;
  }
  return false;
}

TallyStates current_states(const AtemSessionState& session) {
  // Once a TlIn table has arrived it alone is reported and the buses are ignored.
  if (session.inputs) return *session.inputs;
  TallyStates states;
  for (const auto& [mix_effect, source] : session.preview)
    insert_tally_state(states, std::to_string(source), TallyState::Preview);
  for (const auto& [mix_effect, source] : session.program)
    insert_tally_state(states, std::to_string(source), TallyState::Program);
  return states;
}

}  // namespace

std::uint16_t atem_session_id(std::uint32_t counter, std::uint32_t nanoseconds) {
  // Only bits 8 and up of the mix are used, then reduced into 0x1000..0x7FFF; for a mix of
  // 0x12345678, 0x123456 % 0x7000 is 0x4456, giving 0x5456.
  const std::uint32_t mix = counter + nanoseconds * 0x9E3779B1u;
  return static_cast<std::uint16_t>(((mix >> 8) % 0x7000) + 0x1000);
}

AtemHello build_atem_hello_packet(std::uint16_t session_id) {
  AtemHello hello{};
  hello[0] = kFlagHello;
  hello[1] = static_cast<std::uint8_t>(hello.size());
  hello[2] = static_cast<std::uint8_t>(session_id >> 8);
  hello[3] = static_cast<std::uint8_t>(session_id & 0xFF);
  hello[12] = 0x01;
  return hello;
}

AtemDatagramOutcome handle_atem_datagram(std::span<const std::uint8_t> datagram, AtemSessionState& session) {
  AtemDatagramOutcome outcome;
  if (datagram.size() < kHeaderSize) return outcome;
  if (datagram[0] & kFlagHello) {
    // The refusal byte is looked at only when the datagram has more than its 12-byte header.
    if (datagram.size() > kHeaderSize && datagram[kHeaderSize] == kHelloRefused) {
      outcome.refused = true;
      return outcome;
    }
    outcome.ack = build_ack(datagram);
    outcome.hello_answered = true;
    return outcome;
  }
  if (datagram[0] & kFlagAckRequested) outcome.ack = build_ack(datagram);
  // The length is 11 bits, the low 3 of byte 0 above byte 1; bytes 0x09 0x2C give 0x12C, 300.
  const std::size_t header_length = ((datagram[0] & 0x07u) << 8) | datagram[1];
  // Clamped to at least the header and at most the bytes received, so a wrong length never reads
  // past the datagram.
  const std::size_t usable = std::min(std::max(header_length, kHeaderSize), datagram.size());
  if (usable < kHeaderSize + kCommandHeaderSize) return outcome;

  bool changed = false;
  for (std::size_t at = kHeaderSize; usable - at >= kCommandHeaderSize;) {
    const std::size_t length = core::big_endian_u16(datagram, at);
    // A command under 8 bytes or running past the usable end stops the walk; the commands read
    // before it still count.
    if (length < kCommandHeaderSize || length > usable - at) break;
    changed |= read_command(datagram.subspan(at, length), session);
    at += length;
  }
  if (changed) outcome.states = current_states(session);
  return outcome;
}

}  // namespace tavrin::tally
