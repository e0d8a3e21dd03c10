// A control client's byte stream cut into request lines: the same lines and
// the same stop whether the bytes come at once or in pieces, and every line
// UTF-8, within the limit and without a line feed.
#include "control/control_line_framer.hpp"
#include "core/unicode.hpp"
#include "fuzz_input.hpp"

#include <optional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

constexpr std::size_t kLimit = 64;  // small, so that inputs reach it

struct Read {
  std::vector<std::string> lines;
  std::optional<control::LineFault> fault;
};

Read read_pieces(const std::vector<std::string>& pieces) {
  control::ControlLineFramer framer(kLimit);
  Read out;
  for (const auto& piece : pieces)
    for (auto& line : framer.push(piece)) out.lines.push_back(std::move(line));
  if (auto last = framer.finish()) out.lines.push_back(std::move(*last));
  out.fault = framer.fault();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const auto pieces = fuzz::pieces(input, 32);
  std::string whole;
  for (const auto& piece : pieces) whole += piece;

  const Read in_pieces = read_pieces(pieces);
  const Read at_once = read_pieces({whole});
  fuzz::require(in_pieces.lines == at_once.lines && in_pieces.fault == at_once.fault);
  for (const auto& line : at_once.lines)
    fuzz::require(line.size() <= kLimit && line.find('\n') == std::string::npos && core::is_valid_utf8(line));
  return 0;
}
