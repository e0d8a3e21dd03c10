// The NDI recording settings kept in "recording.json": format, frame rate,
// split length, two destination folders and the eight arm flags.
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::ndi {

enum class RecordFormat : std::uint8_t {
  ProResProxy = 0,
  ProResLT = 1,
  ProRes422 = 2,
  ProResHQ = 3,
  ProRes4444 = 4,
  H264 = 5,
  H265 = 6,
  NdiPassthrough = 7,
};

// A default-constructed config holds every default.
struct RecordingConfig {
  RecordFormat format = RecordFormat::NdiPassthrough;
  std::uint32_t frameRate = 25;
  std::uint32_t splitMinutes = 0;  // 0: files are not split
  std::string folderA;
  std::string folderB;               // empty: no second folder
  std::vector<bool> armed = std::vector<bool>(8, false);  // camera 1 first
  bool operator==(const RecordingConfig&) const = default;
};

// An object with the six keys in any order (others skipped, none repeated,
// each missing one at its default), or an array of the values in key order;
// the format by its name. Used for the file and for command arguments.
core::Result<void> read_json(core::JsonReader& in, RecordingConfig& out);
core::Result<void> read_json(core::JsonReader& in, RecordFormat& out);

// Frame rate 25, 30, 50 or 60 (else 25), split minutes at most 1440, exactly
// eight arm flags (padded with false or cut), both folders trimmed.
RecordingConfig sanitize_recording_config(RecordingConfig config);

nlohmann::ordered_json to_json(const RecordingConfig& config);
nlohmann::ordered_json to_json(RecordFormat format);
// Compact: the payload of "rec-config" and the recording commands' reply.
std::string serialize_recording_config(const RecordingConfig& config);
// The file's content: two-space indentation, no line break at the end.
std::string serialize_recording_file(const RecordingConfig& config);

// What start-up takes from "recording.json".
struct RecordingSettingsRead {
  RecordingConfig config;  // sanitised; the defaults when the file is missing or unreadable
  // Why a "recording.json" that was there could not be read.
  std::optional<std::string> unreadable;
};

// Reads the file at `path` (absent: the defaults). Never fails. No byte-order
// mark is skipped: a file that begins with one is unreadable.
RecordingSettingsRead load_recording_config(const std::optional<std::filesystem::path>& path);

}  // namespace tavrin::ndi
