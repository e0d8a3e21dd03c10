/*
 * Tests ViscaFramer, which buffers bytes from append and hands out one complete message, ending in
 * FF, per call to next until none is left. buffered reports the bytes still held, discard_waiting
 * drops what has arrived so far, and a size limit drops any run that grows past it without an FF.
 */
#include <gtest/gtest.h>

#include "support/hex.hpp"
#include "transport/visca/visca_framer.hpp"

namespace tavrin::transport {
namespace {

using test::hex_bytes;
using test::hex_text;

// Calls next until it returns nothing, collecting each message as hex text.
std::vector<std::string> drain(ViscaFramer& framer) {
  std::vector<std::string> messages;
  while (auto message = framer.next()) messages.push_back(hex_text(*message));
  return messages;
}

using Messages = std::vector<std::string>;

TEST(ViscaFramer, CutsMessagesAtFF) {
  ViscaFramer framer;
  framer.append(hex_bytes("90 41 FF 90 51 FF"));
  EXPECT_EQ(drain(framer), (Messages{"90 41 FF", "90 51 FF"}));
  EXPECT_EQ(framer.buffered(), 0u);
}

TEST(ViscaFramer, KeepsAPartialMessageUntilItsFFArrives) {
  ViscaFramer framer;
  framer.append(hex_bytes("90 51"));
  EXPECT_EQ(drain(framer), Messages{});
  framer.append(hex_bytes("FF 90"));
  EXPECT_EQ(drain(framer), Messages{"90 51 FF"});
  EXPECT_EQ(framer.buffered(), 1u);
  framer.append(hex_bytes("41 FF"));
  EXPECT_EQ(drain(framer), Messages{"90 41 FF"});
}

// discard_waiting drops both complete messages and the partial one, and keeps dropping that one's
// later bytes up to its FF, so the 03 FF tail never comes out.
TEST(ViscaFramer, DiscardsWaitingMessagesAndTheRestOfAPartialOne) {
  ViscaFramer framer;
  framer.append(hex_bytes("90 51 FF 90 50 02 FF 90 50"));  // two late replies, a third under way
  framer.discard_waiting();
  EXPECT_EQ(framer.buffered(), 0u);
  framer.append(hex_bytes("03 FF 90 41 FF 90 51 FF"));  // the late one ends, then the new exchange's
  EXPECT_EQ(drain(framer), (Messages{"90 41 FF", "90 51 FF"}));
}

// With nothing partial, discarding must not swallow the next message, even when called twice in a
// row.
TEST(ViscaFramer, DiscardingWithNothingPartialKeepsLaterBytes) {
  ViscaFramer framer;
  framer.append(hex_bytes("90 51 FF"));
  framer.discard_waiting();
  framer.append(hex_bytes("90 41 FF"));
  EXPECT_EQ(drain(framer), Messages{"90 41 FF"});
  framer.discard_waiting();
  framer.discard_waiting();
  framer.append(hex_bytes("90 51 FF"));
  EXPECT_EQ(drain(framer), Messages{"90 51 FF"});
}

TEST(ViscaFramer, DropsARunLongerThanTheLimitWhole) {
  // With a limit of 8, a longer message is dropped whole whether it arrives in one append or
  // across two, while an eight-byte message passes.
  ViscaFramer framer(8);
  framer.append(hex_bytes("01 02 03 04 05 06 07 08 09"));  // past the limit, no FF
  EXPECT_EQ(framer.buffered(), 0u);
  framer.append(hex_bytes("0A 0B FF 90 51 FF"));  // its rest is dropped too
  EXPECT_EQ(drain(framer), Messages{"90 51 FF"});

  framer.append(hex_bytes("01 02 03 04 05 06"));
  framer.append(hex_bytes("07 08 FF 90 41 FF"));  // a 9-byte message in two reads
  EXPECT_EQ(drain(framer), Messages{"90 41 FF"});

  framer.append(hex_bytes("01 02 03 04 05 06 07 FF"));  // exactly the limit
  EXPECT_EQ(drain(framer), Messages{"01 02 03 04 05 06 07 FF"});
}

}  // namespace
}  // namespace tavrin::transport
