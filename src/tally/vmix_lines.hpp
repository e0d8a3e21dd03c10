// vMix's tally feed as bytes: lines ended by CR LF, and the tally lines
// "TALLY OK <digits>" among them.
#pragma once
#include "tally/tally_snapshot.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::tally {

// What the mixer is sent once per connection.
inline constexpr std::string_view kVmixSubscribe = "SUBSCRIBE TALLY\r\n";

// Cuts a TCP stream into lines at CR LF (a lone CR or LF ends nothing).
class VmixLineFramer {
 public:
  // The most bytes kept while no CR LF has come; a longer rest is dropped.
  static constexpr std::size_t kCap = 64000;

  // Appends `bytes` and returns the lines they complete, in order, without
  // their CR LF. A rest over kCap bytes is then dropped.
  std::vector<std::string> take_lines(std::string_view bytes);

  // The bytes kept for the next line.
  std::size_t pending() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

// The tally of every input from one line: "TALLY", "OK" and a digit string,
// separated by runs of spaces (further pieces are ignored). The line is read
// as UTF-8 (an ill-formed sequence counts as one character); character n of
// the digit string is input n: "1" program, "2" preview, anything else off.
// None for any other line.
std::optional<TallyStates> parse_vmix_tally_line(std::string_view line);

}  // namespace tavrin::tally
