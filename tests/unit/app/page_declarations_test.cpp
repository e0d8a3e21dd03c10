// The page declares the records the native side sends it; a field added on
// one side only fails here. The native side's keys come from its writers.
#include "channel/channel_state.hpp"
#include "desk/desk_json_write.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace tavrin::app {
namespace {

using Keys = std::set<std::string>;

// The member names of `export interface <name> { ... }` in `source`.
Keys interface_members(const std::string& source, const std::string& name) {
  // The first declaration with this exact name and " {" is used; when the interface is missing,
  // the empty set makes the comparison below fail.
  const std::string head = "export interface " + name + " {";
  const auto start = source.find(head);
  if (start == std::string::npos) return {};
  Keys out;
  // Depth starts at 1 because head already contains the opening brace; the scan ends when that
  // interface's closing brace brings the depth back to 0.
  int depth = 1;
  std::size_t line_start = start + head.size();
  // Matches a line that starts with a word and an optional "?" before the colon, so optional
  // members count too.
  static const std::regex member(R"(^\s*(\w+)\??:)");
  for (std::size_t i = line_start; i < source.size() && depth > 0; ++i) {
    if (source[i] == '{') ++depth;
    if (source[i] == '}') --depth;
    // Lines are examined only at their newline, using the depth reached by the end of that line.
    if (source[i] != '\n') continue;
    const std::string line = source.substr(line_start, i - line_start);
    std::smatch match;
    // Only lines that end at depth 1 are matched, which keeps members of nested object types out
    // of the set.
    if (depth == 1 && std::regex_search(line, match, member)) out.insert(match[1]);
    line_start = i + 1;
  }
  return out;
}

Keys keys_of(const nlohmann::ordered_json& json) {
  Keys out;
  // Only top-level keys are collected; nested objects are not descended into.
  for (const auto& [key, value] : json.items()) out.insert(key);
  return out;
}

TEST(PageDeclarations, MatchTheNativeRecords) {
  const char* source_dir = std::getenv("TAVRIN_SOURCE_DIR");
  ASSERT_NE(source_dir, nullptr);
  const std::string types =
      test::read_text_file(std::filesystem::path(source_dir) / "web" / "src" / "store" / "native_types.ts");
  // An empty text would give empty member sets, and every non-empty record would fail without
  // saying why.
  ASSERT_FALSE(types.empty());

  desk::Desk desk = desk::desk_default();
  desk.cameraState = desk::CameraState{};  // written only when present
  const desk::StoredCamera camera{};
  const struct {
    const char* name;
    nlohmann::ordered_json native;
  } records[] = {
      {"Desk", desk::to_json(desk)},
      {"ChannelConfig", desk::to_json(desk.channels[0])},
      {"Speeds", desk::to_json(desk.speeds)},
      {"TallyConfig", desk::to_json(desk.tally)},
      {"MidiControlMap", desk::to_json(desk.midiMap)},
      {"MidiBinding", desk::to_json(desk::MidiBinding{})},
      {"ControlConfig", desk::to_json(desk.control)},
      {"CameraState", desk::to_json(*desk.cameraState)},
      {"StoredCamera", desk::to_json(camera)},
      {"ChannelState", channel::to_json(channel::ChannelState{})},
      {"ChannelDiagnostics", channel::to_json(channel::ChannelDiagnostics{})},
  };
  // Each record's top-level keys must equal the interface's members exactly, so a key present on
  // only one side fails under that record's name.
  for (const auto& record : records)
    EXPECT_EQ(interface_members(types, record.name), keys_of(record.native)) << record.name;
}

}  // namespace
}  // namespace tavrin::app
