// Relvo's tally feed: lines of JSON, one update per line, each naming the
// inputs on program and preview and all the inputs there are.
#pragma once
#include "tally/tally_snapshot.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::tally {

// Cuts a TCP stream into lines at LF; one CR right before the LF is dropped.
class RelvoLineFramer {
 public:
  // The most bytes kept while no LF has come; one more and they are dropped.
  static constexpr std::size_t kCap = 65536;

  // Appends `bytes` and returns the lines they complete, in order, without
  // their LF (or CR LF). Blank lines (only space, tab, LF, form feed and CR)
  // are left out.
  std::vector<std::string> take_lines(std::string_view bytes);

  // Forgets the bytes kept for the next line.
  void clear() { buffer_.clear(); }
  std::size_t pending() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

// The complete tally of one update line: every input off, then the preview
// inputs preview, then the program inputs program (names outside "inputs"
// included). The line is a JSON object with "program", "preview" and "inputs"
// (arrays of strings) and an optional integer "v", other keys skipped, or the
// array [v, program, preview, inputs]. None for any other line: not JSON, a
// key given twice, a missing or mistyped member, or text after the value.
std::optional<TallyStates> parse_relvo_update(std::string_view line);

}  // namespace tavrin::tally
