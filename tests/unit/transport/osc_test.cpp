/*
 * Tests the OSC encoder: strings are padded with NUL bytes to a multiple of four, and a message is
 * its padded address, a padded type-tag string starting with a comma, then each integer as four
 * big-endian bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/hex.hpp"
#include "transport/osc/osc.hpp"

namespace tavrin::transport {
namespace {

using test::hex_text;

// A string already a multiple of four long still gets four NULs, so abcd grows to 8 bytes.
TEST(OscPadding, AlwaysAtLeastOneNul) {
  const std::vector<std::pair<std::string, std::size_t>> table = {
      {"", 4}, {"a", 4}, {"abc", 4}, {"abcd", 8}, {"abcde", 8}, {"/x/y/z/w", 12}};
  for (const auto& [text, size] : table) {
    const auto padded = pad_osc_string(text);
    ASSERT_EQ(padded.size(), size) << text;
    EXPECT_EQ(std::string(padded.begin(), padded.begin() + text.size()), text);
    for (std::size_t i = text.size(); i < size; ++i) EXPECT_EQ(padded[i], 0) << text;
  }
}

TEST(OscMessages, EncodeAddressTagsAndBigEndianIntegers) {
  const std::string iso = std::string(kOscWebCamGeneralPrefix) + std::string(kOscSetIso);
  ASSERT_EQ(iso.size(), 29u);
  const auto datagram = encode_osc_message({iso, {800}});
  // The 29-byte address pads to 32, the tag string ,i to 4 and the argument adds 4, giving 40; 800
  // is 0x320, hence 00 00 03 20.
  ASSERT_EQ(datagram.size(), 40u);
  EXPECT_EQ(std::string(datagram.begin(), datagram.begin() + 29), iso);
  EXPECT_EQ(hex_text(std::span(datagram).subspan(29)), "00 00 00 2C 69 00 00 00 00 03 20");

  const std::string recording = std::string(kOscTailAirPrefix) + std::string(kOscSetRecording);
  ASSERT_EQ(recording.size(), 35u);
  const auto start = encode_osc_message({recording, {1}});
  ASSERT_EQ(start.size(), 36u + 4 + 4);
  EXPECT_EQ(hex_text(std::span(start).subspan(35)), "00 2C 69 00 00 00 00 00 01");

  EXPECT_EQ(hex_text(encode_osc_message({"/abc", {}})), "2F 61 62 63 00 00 00 00 2C 00 00 00");
  // -1 is written in two's complement as FF FF FF FF.
  EXPECT_EQ(hex_text(encode_osc_message({"/a", {-1, 0x01020304}})),
            "2F 61 00 00 2C 69 69 00 FF FF FF FF 01 02 03 04");
}

}  // namespace
}  // namespace tavrin::transport
