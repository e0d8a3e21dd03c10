/*
 * Bounds device-reported names by decoding them leniently and then cutting them after a count of
 * characters.
 */
#include "discover/peer_name.hpp"

#include "core/unicode.hpp"

namespace tavrin::discover {

std::string bounded_peer_name(std::string_view text) {
  std::string name = core::decode_utf8_lossy(text);
  std::size_t characters = 0;
  for (std::size_t at = 0; at < name.size(); ++at) {
    // A byte not of the form 10xxxxxx begins a character; since the decoded text is well-formed,
    // cutting there never splits a sequence.
    const bool starts_character = (static_cast<unsigned char>(name[at]) & 0xC0u) != 0x80u;
    if (starts_character && ++characters > kPeerNameMaxCharacters) {
      // The cut falls at the start of the 65th character.
      name.resize(at);
      break;
    }
  }
  return name;
}

}  // namespace tavrin::discover
