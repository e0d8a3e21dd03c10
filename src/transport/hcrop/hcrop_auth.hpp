// The hcrop log-in digest: the camera's challenge and the desk's answer.
#pragma once
#include <string>
#include <string_view>

namespace tavrin::transport {

// The realm used when the challenge names none.
inline constexpr std::string_view hcrop_default_realm = "MovieRemote";

struct HcropChallenge {
  std::string nonce;  // empty when the challenge has no nonce pair
  std::string realm;  // hcrop_default_realm when the challenge has no realm pair
};

HcropChallenge read_hcrop_challenge(std::string_view message);

// md5_hex(md5_hex(user:realm:password) + ":" + nonce), over the raw UTF-8
// bytes of the texts.
std::string hcrop_auth_digest(std::string_view user_name, std::string_view password,
                              const HcropChallenge& challenge);

}  // namespace tavrin::transport
