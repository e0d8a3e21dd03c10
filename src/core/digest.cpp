/*
 * Wraps OpenSSL's one-shot digest and Base64 block routines: MD5 comes back as lower-case hex,
 * SHA-256 as raw bytes, and Base64 text is checked for length, alphabet and padding position
 * before OpenSSL decodes it, both directions working in int-sized chunks.
 */
#include "core/digest.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tavrin::core {
namespace {

// Raw digest of the bytes under the given algorithm; `size` receives its real length (16 for MD5,
// 32 for SHA-256), so the string is cut to that. Throws when OpenSSL reports failure.
std::string digest(std::string_view bytes, const EVP_MD* kind) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, kind, nullptr) != 1) {
    throw std::runtime_error("OpenSSL digest failed");
  }
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

// The 64 Base64 letters; '=' is not one of them, so padding is handled apart.
bool is_base64_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

std::string md5_hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string raw = digest(bytes, EVP_md5());
  std::string hex;
  hex.reserve(raw.size() * 2);
  for (unsigned char b : raw) {
    // High nibble first: the byte 0xA5 becomes "a5".
    hex.push_back(kHex[b >> 4]);
    hex.push_back(kHex[b & 0x0F]);
  }
  return hex;
}

std::string sha256(std::string_view bytes) { return digest(bytes, EVP_sha256()); }

std::string base64_encode(std::string_view bytes) {
  // Four characters per started group of three bytes: 5 bytes give 4 * (7 / 3) = 8 characters, the
  // last one a '='.
  std::string text(4 * ((bytes.size() + 2) / 3), '\0');
  // EVP_EncodeBlock takes an int length; larger inputs are encoded in whole
  // 3-byte groups piece by piece.
  constexpr std::size_t kChunk = 3 * (1u << 28);
  // Each chunk is a whole number of groups, so padding can only follow the last chunk, and a
  // chunk's 2^30 output characters still fit an int.
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < bytes.size()) {
    std::size_t n = std::min(kChunk, bytes.size() - in);
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + out),
                                  reinterpret_cast<const unsigned char*>(bytes.data() + in),
                                  static_cast<int>(n));
    in += n;
    out += static_cast<std::size_t>(written);
  }
  return text;
}

Result<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return fail("Base64 text has a length that is not a multiple of 4.");
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  // Padding positions are skipped here; an '=' anywhere earlier fails the alphabet test.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!is_base64_letter(text[i])) return fail("Base64 text holds a character outside its alphabet.");
  }
  // Three bytes per quad, padded positions included; the surplus is cut after decoding.
  std::string bytes(text.size() / 4 * 3, '\0');
  constexpr std::size_t kChunk = 4 * (1u << 28);
  std::size_t in = 0;
  std::size_t out = 0;
  while (in < text.size()) {
    std::size_t n = std::min(kChunk, text.size() - in);
    int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data() + out),
                                  reinterpret_cast<const unsigned char*>(text.data() + in),
                                  static_cast<int>(n));
    if (written < 0) return fail("Base64 text cannot be decoded.");
    in += n;
    out += static_cast<std::size_t>(written);
  }
  // EVP_DecodeBlock counts the padded positions as zero bytes.
  bytes.resize(out - padding);
  return bytes;
}

}  // namespace tavrin::core
