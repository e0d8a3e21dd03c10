/*
 * Tests datagram handling for a tally session. handle_atem_datagram reads one datagram against an
 * AtemSessionState and returns an outcome: an optional acknowledgement, hello and refusal flags,
 * and the tally states read from its commands. The helpers build packets byte by byte. Each packet
 * has a 12-byte header whose first two bytes hold flag bits and the length, followed by commands.
 * Each command is a length, two zero bytes, a four-letter name and data. Further tests pin
 * atem_session_id's range and the hello packet's bytes.
 */
#include "tally/atem_packets.hpp"

#include "support/hex.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tavrin::tally {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto Off = TallyState::Off;
constexpr auto Preview = TallyState::Preview;
constexpr auto Program = TallyState::Program;

// Writes the command's total length big-endian into its first two bytes. An explicit length
// overrides it, so a command can claim more bytes than it has. For example, PrgI with 4 data bytes
// gives 8 + 4 = 12, written as 00 0C.
Bytes command(std::string_view name, Bytes data, std::size_t length = 0) {
  Bytes out{0, 0, 0, 0, static_cast<std::uint8_t>(name[0]), static_cast<std::uint8_t>(name[1]),
            static_cast<std::uint8_t>(name[2]), static_cast<std::uint8_t>(name[3])};
  out.insert(out.end(), data.begin(), data.end());
  if (length == 0) length = out.size();
  out[0] = static_cast<std::uint8_t>(length >> 8);
  out[1] = static_cast<std::uint8_t>(length & 0xFF);
  return out;
}
// The data is the mix-effect index, a zero byte, then the source number big-endian, making 12
// bytes in all.
Bytes program(std::uint8_t me, std::uint16_t source) {
  return command("PrgI", {me, 0, static_cast<std::uint8_t>(source >> 8), static_cast<std::uint8_t>(source & 0xFF)});
}
// Like program, but with four trailing zero bytes, making 16 bytes in all.
Bytes preview(std::uint8_t me, std::uint16_t source) {
  return command("PrvI",
                 {me, 0, static_cast<std::uint8_t>(source >> 8), static_cast<std::uint8_t>(source & 0xFF), 0, 0, 0, 0});
}

// An acknowledgement-requested packet with id 1 carrying `commands`, its
// header length the whole packet unless given.
Bytes packet(std::vector<Bytes> commands, std::optional<std::size_t> header_length = std::nullopt,
             std::uint8_t flags = 0x08) {
  Bytes out{0, 0, 0x80, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x01};
  for (const auto& c : commands) out.insert(out.end(), c.begin(), c.end());
  const std::size_t length = header_length.value_or(out.size());
  // Byte 0 ORs the flags with the length's high bits, and byte 1 holds the low byte. With one
  // 12-byte command the length is 24, so the header starts 08 18.
  out[0] = static_cast<std::uint8_t>(flags | (length >> 8));
  out[1] = static_cast<std::uint8_t>(length & 0xFF);
  return out;
}

// Feeds datagrams in order through one session. Returns the states from the last outcome that
// carried any, or nullopt if none did.
std::optional<TallyStates> states_after(const std::vector<Bytes>& datagrams) {
  AtemSessionState session;
  std::optional<TallyStates> last;
  for (const auto& datagram : datagrams) {
    auto outcome = handle_atem_datagram(datagram, session);
    if (outcome.states) last = outcome.states;
  }
  return last;
}

TEST(AtemSessionId, Examples) {
  EXPECT_EQ(atem_session_id(0, 0), 0x1000);
  EXPECT_EQ(atem_session_id(0, 100), 0x1B89);
  EXPECT_EQ(atem_session_id(0x9E37, 0), 0x109E);
  // For the largest first argument, every nanosecond value still gives an id within
  // 0x1000..0x7FFF.
  for (std::uint32_t ns : {1u, 999'999'999u, 123'456'789u}) {
    const auto id = atem_session_id(0xFFFFFFFFu, ns);
    EXPECT_GE(id, 0x1000);
    EXPECT_LE(id, 0x7FFF);
  }
}

TEST(AtemHello, Bytes) {
  const auto hello = build_atem_hello_packet(0x1234);
  EXPECT_EQ(Bytes(hello.begin(), hello.end()),
            test::hex_bytes("10 14 12 34 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"));
}

TEST(AtemDatagram, Acknowledgements) {
  struct Case {
    std::string name;
    Bytes datagram;
    std::optional<Bytes> ack;
    bool hello_answered;
  };
  // Each case pairs one datagram with the acknowledgement expected, if any. The last case shows an
  // ack is still sent when the header's length is shorter than the datagram.
  const Case cases[] = {
      {"ack requested", test::hex_bytes("08 14 80 01 00 00 00 00 00 00 00 05 00 00 00 00 00 00 00 00"),
       test::hex_bytes("80 0C 80 01 00 05 00 00 00 00 00 00"), false},
      {"no ack requested", test::hex_bytes("00 0C 80 01 00 00 00 00 00 00 00 05"), std::nullopt, false},
      {"eleven bytes", test::hex_bytes("08 0B 80 01 00 00 00 00 00 00 00"), std::nullopt, false},
      {"hello answer", test::hex_bytes("10 14 12 34 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 00"),
       test::hex_bytes("80 0C 12 34 00 00 00 00 00 00 00 00"), true},
      {"short header length, longer packet", packet({program(0, 1)}, 8),
       test::hex_bytes("80 0C 80 01 00 01 00 00 00 00 00 00"), false},
  };
  for (const auto& c : cases) {
    AtemSessionState session;
    const auto outcome = handle_atem_datagram(c.datagram, session);
    EXPECT_EQ(outcome.ack ? std::optional<Bytes>(Bytes(outcome.ack->begin(), outcome.ack->end())) : std::nullopt,
              c.ack)
        << c.name;
    EXPECT_EQ(outcome.hello_answered, c.hello_answered) << c.name;
    EXPECT_FALSE(outcome.refused) << c.name;
    EXPECT_FALSE(outcome.states) << c.name;
  }
}

TEST(AtemDatagram, AHelloAnswerThatRefusesTheSessionIsNotAcknowledged) {
  AtemSessionState session;
  const auto outcome =
      handle_atem_datagram(test::hex_bytes("10 14 12 34 00 00 00 00 00 00 00 00 03 00 00 00 00 00 00 00"), session);
  // The session is refused, and no acknowledgement or hello flag comes with it.
  EXPECT_TRUE(outcome.refused);
  EXPECT_FALSE(outcome.ack);
  EXPECT_FALSE(outcome.hello_answered);
}

TEST(AtemDatagram, States) {
  struct Case {
    std::string name;
    std::vector<Bytes> datagrams;
    std::optional<TallyStates> states;  // as last reported
  };
  // TlIn data is a two-byte count followed by one byte per input, and inputs are named by their
  // 1-based position. A count of zero, or fewer bytes than the count, gives no states.
  const Case cases[] = {
      {"input tally", {packet({command("TlIn", {0, 3, 0x01, 0x02, 0x03})})},
       TallyStates{{"1", Program}, {"2", Preview}, {"3", Program}}},
      {"input tally with off inputs", {packet({command("TlIn", {0, 2, 0x00, 0x04})})},
       TallyStates{{"1", Off}, {"2", Off}}},
      {"input tally of no inputs", {packet({command("TlIn", {0, 0})})}, std::nullopt},
      {"input tally short of its count", {packet({command("TlIn", {0, 3, 0x01, 0x02})})}, std::nullopt},
      {"program and preview buses", {packet({program(0, 1), preview(0, 2)})},
       TallyStates{{"1", Program}, {"2", Preview}}},
      {"program wins over preview", {packet({program(0, 1), preview(0, 2)}), packet({preview(0, 1)})},
       TallyStates{{"1", Program}}},
      {"two mix-effects", {packet({program(0, 1), program(1, 4), preview(1, 1000)})},
       TallyStates{{"1", Program}, {"4", Program}, {"1000", Preview}}},
      {"the table wins once it came",
       {packet({command("TlIn", {0, 2, 0x00, 0x02})}), packet({program(0, 1), preview(0, 5)})},
       TallyStates{{"1", Off}, {"2", Preview}}},
      {"other commands are skipped by length",
       {packet({command("Time", {1, 2, 3, 4}), program(0, 7), command("_ver", {0, 2, 0, 30})})},
       TallyStates{{"7", Program}}},
      {"a command running past the packet stops it", {packet({program(0, 1), command("PrvI", {0, 0, 0, 2}, 0xFFFF)})},
       TallyStates{{"1", Program}}},
      {"a command length of 0 stops the packet", {packet({program(0, 3), Bytes(8, 0), preview(0, 4)})},
       TallyStates{{"3", Program}}},
      {"a command past the header length is not read", {packet({program(0, 1), preview(0, 2)}, 24)},
       TallyStates{{"1", Program}}},
      {"a header length under 12 reads nothing", {packet({program(0, 1)}, 8)}, std::nullopt},
      {"commands in a hello answer are not read", {packet({program(0, 1)}, std::nullopt, 0x10)}, std::nullopt},
      {"a program bus command of 11 bytes is skipped", {packet({command("PrgI", {0, 0, 1})})}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(states_after(c.datagrams), c.states) << c.name;
}

}  // namespace
}  // namespace tavrin::tally
