/*
 * Parses an audio change whose "type" may come at any position. read_json walks the object once
 * and notes where each known field's value stands. After the walk it picks the variant from "type"
 * and reads only that variant's fields again from their marks, through the per-variant readers.
 * Positions in kTypeNames are AudioChange's variant indices, and read_json's index tests rely on
 * that.
 */
#include "camera/audio_change.hpp"

#include <array>
#include <optional>
#include <type_traits>

namespace tavrin::camera {
namespace {

using core::JsonReader;
using core::Result;

// The order must match AudioChange's alternatives; index 3, noise, is the only one with two
// fields.
constexpr std::array<std::string_view, 5> kTypeNames = {"volume", "mute", "agc", "noise", "source"};

// Where the first copy of one field's value stands, and whether it came twice.
struct FieldSeen {
  std::string_view key;
  std::optional<JsonReader::Mark> at;
  bool repeated = false;
};

// The value read, made into a change; or the reader's refusal.
template <typename T, typename Make>
Result<std::invoke_result_t<Make, T>> with(Result<T> read, Make make) {
  // Passes the reader's refusal through unchanged.
  if (!read) return core::fail(std::move(read.error()));
  return make(std::move(*read));
}

}  // namespace

Result<std::size_t> match_audio_change_tag(std::string_view name) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i)
    if (kTypeNames[i] == name) return i;
  std::string expected;
  // Builds "`volume`, `mute`, `agc`, `noise`, `source`"; the first name gets no leading comma.
  for (const auto type : kTypeNames) expected += (expected.empty() ? "`" : ", `") + std::string(type) + "`";
  return core::fail("unknown variant `" + std::string(name) + "`, expected one of " + expected);
}

Result<std::int32_t> read_i32_number(JsonReader& in) { return in.read_i32(); }

Result<VolumeChange> read_audio_volume_change(JsonReader& value) {
  return with(read_i32_number(value), [](std::int32_t v) { return VolumeChange{v}; });
}

Result<MuteChange> read_audio_mute_change(JsonReader& on) {
  return with(on.read_bool(), [](bool v) { return MuteChange{v}; });
}

Result<AgcChange> read_audio_agc_change(JsonReader& on) {
  return with(on.read_bool(), [](bool v) { return AgcChange{v}; });
}

Result<NoiseChange> read_audio_noise_change(JsonReader& on, JsonReader& level) {
  auto enabled = on.read_bool();
  if (!enabled) return core::fail(std::move(enabled.error()));
  return with(level.read_string(), [&](std::string text) { return NoiseChange{*enabled, std::move(text)}; });
}

Result<SourceChange> read_audio_source_change(JsonReader& source) {
  return with(source.read_string(), [](std::string text) { return SourceChange{std::move(text)}; });
}

Result<void> read_json(JsonReader& in, AudioChange& out) {
  std::optional<std::size_t> type;
  std::array<FieldSeen, 4> fields = {{{"value"}, {"on"}, {"level"}, {"source"}}};
  auto entries = in.read_map(
      [&](std::string key, JsonReader& entry) -> Result<void> {
        if (key == "type") {
          // A second "type" fails at once, while other repeated fields fail only if the chosen
          // variant needs them.
          if (type) return core::fail(entry.error("duplicate field `type`"));
          auto name = entry.read_string();
          if (!name) return core::fail(std::move(name.error()));
          auto index = match_audio_change_tag(*name);
          if (!index) return core::fail(entry.error(index.error()));
          type = *index;
          return {};
        }
        for (auto& field : fields) {
          if (field.key != key) continue;
          // Only the first occurrence is marked, and a later one just sets the flag.
          if (field.at) field.repeated = true;
          else field.at = entry.mark();
        }
        // Every other value is skipped here, known or not; the known ones are read later from
        // their marks.
        return entry.skip_value();
      },
      "struct AudioChange");
  if (!entries) return entries;
  // The fields are checked only after the whole object, so "type" may follow them.
  if (!type) return core::fail(in.error("missing field `type`"));

  // Where the one value of a field stands, or the refusal of a missing or repeated field.
  auto mark_of = [&](const FieldSeen& field) -> Result<JsonReader::Mark> {
    // A missing field is reported before a repeated one, and only for the fields the chosen
    // variant reads.
    if (!field.at) return core::fail(in.error("missing field `" + std::string(field.key) + "`"));
    if (field.repeated) return core::fail(in.error("duplicate field `" + std::string(field.key) + "`"));
    return *field.at;
  };
  auto store = [&out](auto read) -> Result<void> {
    if (!read) return core::fail(std::move(read.error()));
    out = std::move(*read);
    return {};
  };
  const auto& [value, on, level, source] = fields;
  // Noise needs both "on" and "level"; "on" is checked and read first, so its errors come first.
  if (*type == 3) {
    auto on_at = mark_of(on);
    if (!on_at) return core::fail(std::move(on_at.error()));
    auto level_at = mark_of(level);
    if (!level_at) return core::fail(std::move(level_at.error()));
    JsonReader on_in = in.reader_at(*on_at);
    JsonReader level_in = in.reader_at(*level_at);
    return store(read_audio_noise_change(on_in, level_in));
  }
  // Volume reads "value", source reads "source", and mute and agc both read "on".
  const FieldSeen& field = *type == 0 ? value : *type == 4 ? source : on;
  auto at = mark_of(field);
  if (!at) return core::fail(std::move(at.error()));
  JsonReader field_in = in.reader_at(*at);
  switch (*type) {
    case 0: return store(read_audio_volume_change(field_in));
    case 1: return store(read_audio_mute_change(field_in));
    case 2: return store(read_audio_agc_change(field_in));
    // Index 3 returned above, so only 4, the source change, reaches here.
    default: return store(read_audio_source_change(field_in));
  }
}

}  // namespace tavrin::camera
