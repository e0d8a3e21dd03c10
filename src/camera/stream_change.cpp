/*
 * Reads a StreamChange from a tagged JSON object in one pass over its entries. The "type" entry is
 * read as it comes. For "value" and "height", only where the first value begins and how often the
 * key came are noted, and every other value is skipped. Once the map ends, the tag picks the
 * alternative, which reads its field from the noted place, so the field may come before or after
 * "type".
 */
#include "camera/stream_change.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <map>

namespace tavrin::camera {
namespace {

using core::fail;
using core::JsonReader;
using core::Result;

// Indexed like the variant's alternatives, so a tag's position is the index read_alternative
// switches on, and the array's size follows the variant's.
constexpr std::array<std::string_view, std::variant_size_v<StreamChange>> kTags = {
    "output", "height", "frameRate", "recordQuality", "recordBest", "recordMatchAll", "recordMatch", "recordCodec"};

constexpr std::string_view kExpected = "internally tagged enum StreamChange";

std::string tag_list() {
  std::string out;
  // Gives "`output`, `height`, ..." for the unknown-variant message.
  for (const auto tag : kTags) out += (out.empty() ? "`" : ", `") + std::string(tag) + "`";
  return out;
}

Result<std::size_t> read_tag(JsonReader& in) {
  auto tag = in.read_string();
  if (!tag) return fail(std::move(tag.error()));
  const auto index = match_stream_change_tag(*tag);
  if (!index) return fail(in.error("unknown variant `" + *tag + "`, expected one of " + tag_list()));
  return *index;
}

template <typename T, typename Read>
Result<T> read_one(JsonReader& in, Read read) {
  auto value = read(in);
  if (!value) return fail(std::move(value.error()));
  return T{std::move(*value)};
}

// Where the value of each key that may hold a field begins, and how often the
// key came.
struct FieldMarks {
  // On a repeat, try_emplace keeps the first mark, while the count lets a repeated needed field be
  // refused.
  std::map<std::string, JsonReader::Mark, std::less<>> first;
  std::map<std::string, std::size_t, std::less<>> count;
};

// The alternative `tag` with its field, read where its key's value begins.
Result<StreamChange> read_alternative(JsonReader& in, std::size_t tag, const FieldMarks& marks) {
  const auto field = [&](std::string_view key,
                         const auto& read) -> decltype(read(std::declval<JsonReader&>())) {
    const auto found = marks.first.find(key);
    if (found == marks.first.end()) return fail(in.error("missing field `" + std::string(key) + "`"));
    // A repeat is an error only for the field this alternative reads, so a repeated "height" with
    // type "output" passes.
    if (marks.count.find(key)->second > 1) return fail(in.error("duplicate field `" + std::string(key) + "`"));
    // The field is read from a reader placed at its noted value, whatever order the keys came in.
    JsonReader value = in.reader_at(found->second);
    return read(value);
  };
  const auto as_change = [](auto read) -> Result<StreamChange> {
    if (!read) return fail(std::move(read.error()));
    return StreamChange(std::move(*read));
  };
  switch (tag) {
    case 0: return as_change(field("value", read_stream_output_change));
    case 1: return as_change(field("value", read_stream_height_change));
    case 2: return as_change(field("value", read_stream_frame_rate_change));
    case 3: return as_change(field("height", read_record_quality_change));
    // The alternatives without fields ignore any "value" or "height" that is present.
    case 4: return StreamChange(RecordBestChange{});
    case 5: return StreamChange(RecordMatchAllChange{});
    case 6: return as_change(field("height", read_record_match_change));
    // Index 7, "recordCodec"; match_stream_change_tag gives no larger index.
    default: return as_change(field("value", read_record_codec_change));
  }
}

}  // namespace

std::optional<std::size_t> match_stream_change_tag(std::string_view tag) {
  for (std::size_t i = 0; i < kTags.size(); ++i)
    if (kTags[i] == tag) return i;
  return std::nullopt;
}

Result<StreamOutputChange> read_stream_output_change(JsonReader& value) {
  return read_one<StreamOutputChange>(value, [](JsonReader& in) { return in.read_string(); });
}
Result<StreamHeightChange> read_stream_height_change(JsonReader& value) {
  return read_one<StreamHeightChange>(value, [](JsonReader& in) { return in.read_u32(); });
}
Result<StreamFrameRateChange> read_stream_frame_rate_change(JsonReader& value) {
  return read_one<StreamFrameRateChange>(value, [](JsonReader& in) { return in.read_u32(); });
}
Result<RecordQualityChange> read_record_quality_change(JsonReader& height) {
  return read_one<RecordQualityChange>(height, [](JsonReader& in) { return in.read_u32(); });
}
Result<RecordMatchChange> read_record_match_change(JsonReader& height) {
  return read_one<RecordMatchChange>(height, [](JsonReader& in) { return in.read_u32(); });
}
Result<RecordCodecChange> read_record_codec_change(JsonReader& value) {
  return read_one<RecordCodecChange>(value, [](JsonReader& in) { return in.read_string(); });
}

Result<void> read_json(JsonReader& in, StreamChange& out) {
  std::optional<std::size_t> tag;
  FieldMarks marks;
  auto entries = in.read_map(
      [&](std::string key, JsonReader& entry) -> Result<void> {
        if (key == "type") {
          // A second "type" fails at once, before its text is read.
          if (tag) return fail(entry.error("duplicate field `type`"));
          auto read = read_tag(entry);
          if (!read) return fail(std::move(read.error()));
          tag = *read;
          return {};
        }
        if (key == "value" || key == "height") {
          marks.first.try_emplace(key, entry.mark());
          ++marks.count[key];
        }
        return entry.skip_value();
      },
      kExpected);
  // An error from the map itself or from a key's callback ends the read here, before the tag is
  // checked.
  if (!entries) return entries;
  if (!tag) return fail(in.error("missing field `type`"));
  auto change = read_alternative(in, *tag, marks);
  if (!change) return fail(std::move(change.error()));
  // `out` is assigned only on success, so a failed read leaves it as it was.
  out = std::move(*change);
  return {};
}

Result<StreamChange> deserialize_stream_change(const nlohmann::json& change) {
  return core::read_json_value<StreamChange>(change);
}

}  // namespace tavrin::camera
