/*
 * Reads, cleans and writes the recording settings as JSON. One json_fields tuple names the six
 * keys for both read_record and write_record, so reading and writing agree on names and order, and
 * kFormatNames maps formats both ways. load_recording_config reads the file when present and keeps
 * a read or parse error as text. It always returns settings passed through
 * sanitize_recording_config.
 */
#include "ndi/recording_config.hpp"

#include "core/json_record.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"
#include "platform/file_read.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <tuple>

namespace tavrin::ndi {
namespace {

constexpr core::JsonEnumName<RecordFormat> kFormatNames[] = {
    {"proResProxy", RecordFormat::ProResProxy}, {"proResLT", RecordFormat::ProResLT},
    {"proRes422", RecordFormat::ProRes422},     {"proResHQ", RecordFormat::ProResHQ},
    {"proRes4444", RecordFormat::ProRes4444},   {"h264", RecordFormat::H264},
    {"h265", RecordFormat::H265},               {"ndiPassthrough", RecordFormat::NdiPassthrough},
};

std::string_view format_name(RecordFormat format) {
  for (const auto& entry : kFormatNames)
    if (entry.value == format) return entry.name;
  // A value outside the table is written as ndiPassthrough.
  return "ndiPassthrough";
}

// The keys in declaration order, for reading and writing.
template <typename Self>
auto json_fields(Self& c) {
  using core::member;
  // Taking Self lets the same list bind a const config for writing and a mutable one for reading.
  return std::tuple{member("format", c.format),     member("frameRate", c.frameRate), member("splitMinutes", c.splitMinutes),
                    member("folderA", c.folderA), member("folderB", c.folderB),     member("armed", c.armed)};
}

}  // namespace

core::Result<void> read_json(core::JsonReader& in, RecordFormat& out) {
  return core::read_enum(in, "RecordFormat", kFormatNames, out);
}

core::Result<void> read_json(core::JsonReader& in, RecordingConfig& out) {
  return core::read_record(in, "RecordingConfig", json_fields(out));
}

RecordingConfig sanitize_recording_config(RecordingConfig config) {
  constexpr std::array kFrameRates{25u, 30u, 50u, 60u};
  if (std::find(kFrameRates.begin(), kFrameRates.end(), config.frameRate) == kFrameRates.end()) config.frameRate = 25;
  // A value of 3000 becomes 1440, while 0, meaning no split, is unchanged.
  config.splitMinutes = std::min<std::uint32_t>(config.splitMinutes, 1440);
  config.folderA = std::string(core::trim_white_space(config.folderA));
  config.folderB = std::string(core::trim_white_space(config.folderB));
  config.armed.resize(8, false);
  return config;
}

nlohmann::ordered_json to_json(const RecordingConfig& config) { return core::write_record(json_fields(config)); }

nlohmann::ordered_json to_json(RecordFormat format) { return std::string(format_name(format)); }

std::string serialize_recording_config(const RecordingConfig& config) {
  return core::write_json_compact(to_json(config));
}

std::string serialize_recording_file(const RecordingConfig& config) { return core::write_json_pretty(to_json(config)); }

RecordingSettingsRead load_recording_config(const std::optional<std::filesystem::path>& path) {
  RecordingSettingsRead read;
  if (path) {
    auto text = platform::read_file_if_present(*path);
    // There are three cases: the read failed and its error is kept, the file is absent and the
    // defaults stay, or the text is parsed.
    if (!text) {
      read.unreadable = text.error();
    } else if (*text) {
      auto config = core::read_json_text<RecordingConfig>(**text);
      // A parse failure also leaves the defaults in place.
      if (config)
        read.config = std::move(*config);
      else
        read.unreadable = config.error();
    }
  }
  // Sanitising runs on every path, the defaults included.
  read.config = sanitize_recording_config(std::move(read.config));
  return read;
}

}  // namespace tavrin::ndi
