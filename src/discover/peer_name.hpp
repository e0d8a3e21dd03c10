// Names that devices tell about themselves (an OBSBOT device name, an ONVIF
// name or hardware scope). They are untrusted text: the scan keeps them as
// plain UTF-8 of bounded length and never reads anything into them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::discover {

inline constexpr std::size_t kPeerNameMaxCharacters = 64;

// `text` as UTF-8 (ill-formed sequences replaced by U+FFFD), cut after its
// first kPeerNameMaxCharacters characters.
std::string bounded_peer_name(std::string_view text);

}  // namespace tavrin::discover
