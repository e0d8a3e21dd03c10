/*
 * Reads the nonce and realm from a camera log-in challenge and builds the desk's digest answer
 * from them, the user name and the password.
 */
#include "transport/hcrop/hcrop_auth.hpp"

#include "core/digest.hpp"
#include "transport/hcrop/hcrop_message.hpp"

namespace tavrin::transport {

// A missing nonce becomes empty and a missing realm becomes hcrop_default_realm, so a digest is
// still built when either pair is absent.
HcropChallenge read_hcrop_challenge(std::string_view message) {
  return {.nonce = extract_between(message, "<Nonce>", "</Nonce>").value_or(""),
          .realm = extract_between(message, "<Realm>", "</Realm>")
                       .value_or(std::string(hcrop_default_realm))};
}

std::string hcrop_auth_digest(std::string_view user_name, std::string_view password,
                              const HcropChallenge& challenge) {
  const auto ha1 =
      core::md5_hex(std::string(user_name) + ":" + challenge.realm + ":" + std::string(password));
  // The inner hash's hex text, not its raw bytes, is joined with ":" and the nonce before the
  // second hash.
  return core::md5_hex(ha1 + ":" + challenge.nonce);
}

}  // namespace tavrin::transport
