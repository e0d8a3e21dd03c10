/*
 * Checks the digest helpers against fixed test vectors. MD5 and SHA-256 digests are compared as
 * lowercase hex, with sha256's 32 raw bytes converted by a local helper. Base64 is covered by
 * round trips, one of them through every byte value, and by rejection of malformed text.
 */
#include <gtest/gtest.h>

#include "core/digest.hpp"

namespace {

using tavrin::core::base64_decode;
using tavrin::core::base64_encode;

// Each byte becomes two lowercase hex digits, high nibble first, so 0xBA gives "ba". Reading
// through unsigned char keeps bytes at or above 0x80 from shifting as negative values.
std::string hex(const std::string& raw) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : raw) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

TEST(Digest, Md5MatchesRfc1321Suite) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // md5_hex returns hex text directly, so no conversion is needed here, unlike with sha256.
  for (const auto& [input, expected] : cases) EXPECT_EQ(tavrin::core::md5_hex(input), expected) << input;
}

TEST(Digest, Sha256MatchesFipsExamples) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [input, expected] : cases) {
    // sha256 returns raw bytes, not text, so its length is checked before it is converted to hex.
    std::string digest = tavrin::core::sha256(input);
    EXPECT_EQ(digest.size(), 32u);
    // The substr keeps the failure message short for the million-'a' input.
    EXPECT_EQ(hex(digest), expected) << input.substr(0, 20);
  }
}

TEST(Digest, Base64MatchesRfc4648Vectors) {
  // Inputs of length 0 to 6 cover every remainder mod 3. One leftover byte gives two '=' pads ("f"
  // gives "Zg=="), two give one pad, and none give no padding.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64_encode(plain), encoded);
    auto decoded = base64_decode(encoded);
    // The decode result carries an error text on failure. ASSERT stops the test before a failed
    // result is dereferenced.
    ASSERT_TRUE(decoded.has_value()) << encoded << ": " << decoded.error();
    EXPECT_EQ(*decoded, plain);
  }
}

TEST(Digest, Base64RoundTripsEveryByteValue) {
  std::string bytes;
  // 256 distinct bytes plus an extra zero make 257 = 85 * 3 + 2 bytes, so the encoding ends in one
  // '='. The embedded zeros also check that lengths are not cut at NUL.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  bytes.push_back('\0');
  std::string text = base64_encode(bytes);
  // The presence of '+' and '/' shows the standard alphabet is used, not the URL-safe one.
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(base64_decode(text).value(), bytes);
}

TEST(Digest, Base64DecodeRefusesMalformedText) {
  // The inputs include bad lengths, padding that is short, in the middle or too long, surrounding
  // whitespace, and the URL-safe characters '-' and '_'. Each must be refused.
  for (const char* bad : {"Zg", "Zg=", "Zm9", "Zg==Zg==", "Z===", "====", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v",
                          "Zm9v====", "=Zm9"}) {
    EXPECT_FALSE(base64_decode(bad).has_value()) << bad;
  }
  // The explicit length lets the embedded NUL reach the decoder instead of ending the string
  // early.
  EXPECT_FALSE(base64_decode(std::string_view("Zm\0v", 4)).has_value());
}

}  // namespace
