/*
 * Frames vMix's byte stream into CR LF lines and reads the tally line format. take_lines keeps the
 * unfinished rest between calls, and each line it returns can be handed to parse_vmix_tally_line
 * for the states by input number.
 */
#include "tally/vmix_lines.hpp"

#include "core/unicode.hpp"

namespace tavrin::tally {

std::vector<std::string> VmixLineFramer::take_lines(std::string_view bytes) {
  // Only the tail that was kept may hold a CR waiting for its LF.
  std::size_t from = buffer_.empty() ? 0 : buffer_.size() - 1;
  buffer_.append(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = buffer_.find("\r\n", from); end != std::string::npos; end = buffer_.find("\r\n", start)) {
    lines.emplace_back(buffer_, start, end - start);
    start = end + 2;
  }
  buffer_.erase(0, start);
  // A rest longer than kCap is dropped whole, and the bytes after it start a fresh line.
  if (buffer_.size() > kCap) buffer_.clear();
  return lines;
}

namespace {

std::vector<std::string_view> split_at_spaces(std::string_view line) {
  std::vector<std::string_view> pieces;
  while (!line.empty()) {
    const auto space = line.find(' ');
    // A space at the front yields an empty piece, which is skipped, so runs of spaces act as one
    // separator.
    if (space != 0) pieces.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return pieces;
}

// True for any byte that is not a UTF-8 continuation byte (10xxxxxx), so counting these counts
// characters.
bool starts_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::optional<TallyStates> parse_vmix_tally_line(std::string_view line) {
  const std::string text = core::decode_utf8_lossy(line);
  const auto pieces = split_at_spaces(text);
  if (pieces.size() < 3 || pieces[0] != "TALLY" || pieces[1] != "OK") return std::nullopt;
  TallyStates states;
  const std::string_view digits = pieces[2];
  std::size_t input = 0;
  for (const char byte : digits) {
    if (!starts_character(byte)) continue;
    // The text is well-formed, so "1" and "2" here are whole characters.
    const TallyState state = byte == '1'   ? TallyState::Program
                             : byte == '2' ? TallyState::Preview
                                           : TallyState::Off;
    // Inputs are numbered from 1 in character order: "120" gives 1 program, 2 preview, 3 off.
    insert_tally_state(states, std::to_string(++input), state);
  }
  return states;
}

}  // namespace tavrin::tally
