// One change of a Tail 2's stream output or card-recording settings, as the
// page's stream_set and the control port's "stream" command give it.
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavrin::camera {

struct StreamOutputChange {
  std::string value;  // "ndi", "rtsp", "srt" or "off", checked when applied
  bool operator==(const StreamOutputChange&) const = default;
};
struct StreamHeightChange {
  std::uint32_t value = 0;
  bool operator==(const StreamHeightChange&) const = default;
};
struct StreamFrameRateChange {
  std::uint32_t value = 0;
  bool operator==(const StreamFrameRateChange&) const = default;
};
struct RecordQualityChange {
  std::uint32_t height = 0;
  bool operator==(const RecordQualityChange&) const = default;
};
struct RecordBestChange {
  bool operator==(const RecordBestChange&) const = default;
};
struct RecordMatchAllChange {
  bool operator==(const RecordMatchAllChange&) const = default;
};
struct RecordMatchChange {
  std::uint32_t height = 0;
  bool operator==(const RecordMatchChange&) const = default;
};
struct RecordCodecChange {
  std::string value;  // "h264" or "h265", checked when applied
  bool operator==(const RecordCodecChange&) const = default;
};

// The alternatives in the order of their tags: "output", "height",
// "frameRate", "recordQuality", "recordBest", "recordMatchAll",
// "recordMatch", "recordCodec".
using StreamChange = std::variant<StreamOutputChange, StreamHeightChange, StreamFrameRateChange, RecordQualityChange,
                                  RecordBestChange, RecordMatchAllChange, RecordMatchChange, RecordCodecChange>;

// The alternative's index for a "type" text; none for any other text.
std::optional<std::size_t> match_stream_change_tag(std::string_view tag);

// The fields of the alternatives that have them, each read from the reader of
// its value: texts as they come, numbers whole from 0 to 4294967295.
core::Result<StreamOutputChange> read_stream_output_change(core::JsonReader& value);
core::Result<StreamHeightChange> read_stream_height_change(core::JsonReader& value);
core::Result<StreamFrameRateChange> read_stream_frame_rate_change(core::JsonReader& value);
core::Result<RecordQualityChange> read_record_quality_change(core::JsonReader& height);
core::Result<RecordMatchChange> read_record_match_change(core::JsonReader& height);
core::Result<RecordCodecChange> read_record_codec_change(core::JsonReader& value);

// An object whose "type" names the alternative and whose further keys are
// its fields, in any order; other keys are skipped. A missing or unknown
// "type", a missing field or a field of the wrong type or range makes the
// whole change unreadable, with the JSON reader's text.
core::Result<void> read_json(core::JsonReader& in, StreamChange& out);

// The same from a parsed value (the control port's "change").
core::Result<StreamChange> deserialize_stream_change(const nlohmann::json& change);

}  // namespace tavrin::camera
