/*
 * Cuts Relvo's TCP byte stream into lines and turns each line into a complete tally map.
 * take_lines keeps the unfinished tail in buffer_ between calls. Each line goes through
 * parse_relvo_update, which reads it with the JSON reader's record schema and builds the map in
 * three passes.
 */
#include "tally/relvo_stream.hpp"

#include "core/json_reader.hpp"

#include <cstdint>

namespace tavrin::tally {

namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

struct RelvoUpdate {
  // "v" is optional and is 1 when the line leaves it out.
  std::int64_t v = 1;
  std::vector<std::string> program;
  std::vector<std::string> preview;
  std::vector<std::string> inputs;
};

core::Result<void> read_json(core::JsonReader& in, RelvoUpdate& update) {
  return in.read_record("Update", {core::field("v", update.v), core::required("program", update.program),
                                   core::required("preview", update.preview),
                                   core::required("inputs", update.inputs)});
}

}  // namespace

std::vector<std::string> RelvoLineFramer::take_lines(std::string_view bytes) {
  const std::size_t from = buffer_.size();
  buffer_.append(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The first search starts at the new bytes, since the kept ones held no LF. For example, kept
  // "ab" plus "c\nd\n" gives "abc" and "d" and keeps nothing.
  for (auto end = buffer_.find('\n', from); end != std::string::npos; end = buffer_.find('\n', start)) {
    std::string_view line(buffer_.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!is_blank(line)) lines.emplace_back(line);
    start = end + 1;
  }
  buffer_.erase(0, start);
  // Only the unfinished remainder is measured; past kCap it is dropped whole. The bytes after the
  // drop then come out as a line of their own when their LF arrives.
  if (buffer_.size() > kCap) buffer_.clear();
  return lines;
}

std::optional<TallyStates> parse_relvo_update(std::string_view line) {
  RelvoUpdate update;
  core::JsonReader in(line);
  // finish rejects any text after the value.
  if (!read_json(in, update) || !in.finish()) return std::nullopt;
  TallyStates states;
  // The pass order sets the priority: a name listed in both preview and program ends as Program.
  for (auto& name : update.inputs) insert_tally_state(states, std::move(name), TallyState::Off);
  for (auto& name : update.preview) insert_tally_state(states, std::move(name), TallyState::Preview);
  for (auto& name : update.program) insert_tally_state(states, std::move(name), TallyState::Program);
  return states;
}

}  // namespace tavrin::tally
