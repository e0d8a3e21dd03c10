// Cuts the hcrop byte stream into messages. Bytes are gathered until
// "</P2Control>" has arrived, so a character split between reads stays whole;
// each message is then decoded as UTF-8 with invalid sequences replaced by
// U+FFFD.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::transport {

inline constexpr std::string_view hcrop_message_end = "</P2Control>";
// Bytes kept while waiting for the end of a message; more are discarded.
inline constexpr std::size_t hcrop_pending_limit = 65536;

class HcropFramer {
 public:
  // Adds bytes read from the connection; returns the messages they complete,
  // in order, each with everything before its end tag since the previous one.
  std::vector<std::string> push(std::string_view bytes);

 private:
  std::string pending_;
};

}  // namespace tavrin::transport
