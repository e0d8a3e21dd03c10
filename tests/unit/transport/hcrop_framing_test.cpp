/*
 * Tests a framer that buffers pushed text and returns, in order, each complete message ending with
 * the closing P2Control tag. Bytes between messages start the next message. UTF-8 sequences split
 * across reads are held until whole, ill-formed bytes become U+FFFD, and pending text beyond
 * hcrop_pending_limit is thrown away.
 */
#include "transport/hcrop/hcrop_framing.hpp"

#include <gtest/gtest.h>

namespace tavrin::transport {
namespace {

using Messages = std::vector<std::string>;

TEST(HcropFraming, MergedMessagesAreCutInOrder) {
  HcropFramer framer;
  EXPECT_EQ(framer.push("<P2Control>a</P2Control><P2Control>b</P2Control><P2Con"),
            (Messages{"<P2Control>a</P2Control>", "<P2Control>b</P2Control>"}));
  EXPECT_EQ(framer.push("trol>c</P2Control>"), Messages{"<P2Control>c</P2Control>"});
}

// Pushing one byte at a time checks that the message comes back only from the push that supplies
// its last byte, and only once.
TEST(HcropFraming, SplitMessageIsPublishedOnceWhenComplete) {
  HcropFramer framer;
  const std::string message = "<P2Control><Nonce>n</Nonce></P2Control>";
  Messages got;
  for (const char c : message) {
    auto out = framer.push(std::string_view(&c, 1));
    got.insert(got.end(), out.begin(), out.end());
  }
  EXPECT_EQ(got, Messages{message});
}

TEST(HcropFraming, LineEndGoesToTheFrontOfTheNextMessage) {
  HcropFramer framer;
  EXPECT_EQ(framer.push("<P2Control>a</P2Control>\r\n<P2Control>b</P2Control>"),
            (Messages{"<P2Control>a</P2Control>", "\r\n<P2Control>b</P2Control>"}));
}

TEST(HcropFraming, CharacterSplitBetweenReadsStaysWhole) {
  HcropFramer framer;
  // "é" is C3 A9 and "€" is E2 82 AC; each is cut between two reads.
  EXPECT_TRUE(framer.push("<P2Control>caf\xC3").empty());
  EXPECT_TRUE(framer.push("\xA9 \xE2\x82").empty());
  EXPECT_EQ(framer.push("\xAC</P2Control>"),
            Messages{"<P2Control>caf\xC3\xA9 \xE2\x82\xAC</P2Control>"});
}

// Each bad byte becomes its own replacement: the stray 0xFF, and the C3 lead byte cut short by
// '<'.
TEST(HcropFraming, InvalidBytesBecomeReplacementCharacters) {
  HcropFramer framer;
  EXPECT_EQ(framer.push("<P2Control>\xFF\xC3</P2Control>"),
            Messages{"<P2Control>\xEF\xBF\xBD\xEF\xBF\xBD</P2Control>"});
}

TEST(HcropFraming, OverlongPendingTextIsDiscarded) {
  HcropFramer framer;
  const std::string chunk(4096, 'x');
  // Sends 4096-byte chunks until the total passes the limit, so the last push takes the pending
  // text over it.
  for (std::size_t sent = 0; sent <= hcrop_pending_limit; sent += chunk.size())
    EXPECT_TRUE(framer.push(chunk).empty());
  // The discard happened: what completes now starts after it.
  EXPECT_EQ(framer.push("y</P2Control>"), Messages{"y</P2Control>"});
}

TEST(HcropFraming, PendingTextAtTheLimitIsKept) {
  HcropFramer framer;
  EXPECT_TRUE(framer.push(std::string(hcrop_pending_limit, 'x')).empty());
  const auto out = framer.push("</P2Control>");
  ASSERT_EQ(out.size(), 1u);
  // At exactly the limit nothing is dropped: the message holds every pending byte plus the end
  // tag.
  EXPECT_EQ(out[0].size(), hcrop_pending_limit + hcrop_message_end.size());
}

}  // namespace
}  // namespace tavrin::transport
