// The ATEM switcher's UDP control protocol as far as tally needs it: session
// ids, the hello, acknowledgements, and the input tally and bus commands of
// the switcher's state stream.
#pragma once
#include "tally/tally_snapshot.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

namespace tavrin::tally {

// The largest datagram read; longer ones are cut to it.
inline constexpr std::size_t kAtemReceiveSize = 2048;
// How much the process-wide session counter advances for every session.
inline constexpr std::uint32_t kAtemSessionStep = 0x9E37;

using AtemHello = std::array<std::uint8_t, 20>;
using AtemAck = std::array<std::uint8_t, 12>;

// 0x1000..0x7FFF, from the session counter's value and the sub-second part of
// the wall-clock time in nanoseconds.
std::uint16_t atem_session_id(std::uint32_t counter, std::uint32_t nanoseconds);

// 10 14 <session id> 00×8 01 00×7.
AtemHello build_atem_hello_packet(std::uint16_t session_id);

// What one session has learnt from the switcher.
struct AtemSessionState {
  std::map<std::uint8_t, std::uint16_t> program;  // mix-effect index to source
  std::map<std::uint8_t, std::uint16_t> preview;
  std::optional<TallyStates> inputs;              // from the last accepted "TlIn"
};

// What to do about one datagram.
struct AtemDatagramOutcome {
  std::optional<AtemAck> ack;           // to be sent back
  bool hello_answered = false;          // the switcher opened the session
  bool refused = false;                 // the switcher answered the hello by refusing the session
  std::optional<TallyStates> states;    // the tally, when the datagram changed it
};

// Reads one received datagram into `session`. Datagrams under 12 bytes are
// ignored; a hello answer is acknowledged and nothing more is read from it
// (unless it refuses the session: then it is not acknowledged); any other
// datagram is acknowledged when it asks to be, and its commands are read up
// to its header's length. The states follow the input tally table once one
// came, else the program and preview buses (program wins).
AtemDatagramOutcome handle_atem_datagram(std::span<const std::uint8_t> datagram, AtemSessionState& session);

}  // namespace tavrin::tally
