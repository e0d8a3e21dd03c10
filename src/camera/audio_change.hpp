// A change to a camera's audio input, as the page and the control port send
// it: {"type": "volume", "value": 80}, {"type": "mute", "on": true},
// {"type": "agc", "on": false}, {"type": "noise", "on": true, "level":
// "medium"} or {"type": "source", "source": "LineIn"}.
#pragma once
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace tavrin::camera {

struct VolumeChange {
  std::int32_t value = 0;
};
struct MuteChange {
  bool on = false;
};
struct AgcChange {
  bool on = false;
};
struct NoiseChange {
  bool on = false;
  std::string level;  // checked when applied
};
struct SourceChange {
  std::string source;  // checked when applied
};

// The variants in the order of their "type" names.
using AudioChange = std::variant<VolumeChange, MuteChange, AgcChange, NoiseChange, SourceChange>;

// The variant index of a "type" name, matched exactly; else "unknown variant
// `<name>`, expected one of `volume`, `mute`, `agc`, `noise`, `source`".
core::Result<std::size_t> match_audio_change_tag(std::string_view name);

// "value": a JSON integer within the signed 32-bit range.
core::Result<std::int32_t> read_i32_number(core::JsonReader& in);

// One variant's fields, each reader standing at that field's value.
core::Result<VolumeChange> read_audio_volume_change(core::JsonReader& value);
core::Result<MuteChange> read_audio_mute_change(core::JsonReader& on);
core::Result<AgcChange> read_audio_agc_change(core::JsonReader& on);
core::Result<NoiseChange> read_audio_noise_change(core::JsonReader& on, core::JsonReader& level);
core::Result<SourceChange> read_audio_source_change(core::JsonReader& source);

// An object with "type" at any position and each field of its variant exactly
// once; other keys are ignored. Refusals are the JSON reader's texts.
core::Result<void> read_json(core::JsonReader& in, AudioChange& out);

}  // namespace tavrin::camera
