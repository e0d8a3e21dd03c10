/*
 * Computes the camera log-in's digest answer. read_hcrop_challenge takes the nonce and realm from
 * the challenge message. hcrop_auth_digest returns the hex MD5 of HA1 + ":" + nonce, where HA1 is
 * the hex MD5 of user:realm:password.
 */
#include "transport/hcrop_auth.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "transport/hcrop_message.hpp"

namespace tavrin::transport {
namespace {

std::string md5_hex(std::string_view bytes) {
  // The buffer fits any digest. MD5 fills 16 bytes of it, which become 32 lowercase hex
  // characters. An OpenSSL failure throws rather than returning a partial digest.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 unavailable");
  constexpr std::string_view digits = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += digits[digest[i] >> 4];
    hex += digits[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace

HcropChallenge read_hcrop_challenge(std::string_view message) {
  // An absent nonce becomes empty, and an absent realm becomes hcrop_default_realm.
  return {.nonce = extract_between(message, "<Nonce>", "</Nonce>").value_or(""),
          .realm = extract_between(message, "<Realm>", "</Realm>")
                       .value_or(std::string(hcrop_default_realm))};
}

std::string hcrop_auth_digest(std::string_view user_name, std::string_view password,
                              const HcropChallenge& challenge) {
  const auto ha1 =
      md5_hex(std::string(user_name) + ":" + challenge.realm + ":" + std::string(password));
  return md5_hex(ha1 + ":" + challenge.nonce);
}

}  // namespace tavrin::transport
