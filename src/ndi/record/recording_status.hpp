// The recording status: whether the desk records, for how long, where, how
// much room is left, and per camera what its session receives and writes.
// Built fresh for every caller.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin::core {
class EventSink;
}

namespace tavrin::ndi {

class NdiRecorder;

struct RecordingChannelStatus {
  bool armed = false;
  std::string state = "off";  // "recording", "no signal", "no source", "error" or "off"
  std::string source;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t fps = 0;
  std::string file;  // the file name alone
  std::uint64_t bytes = 0;
  std::uint32_t part = 0;
  std::uint32_t dropped = 0;
  bool audio = false;
  std::string error;
  bool operator==(const RecordingChannelStatus&) const = default;
};

struct RecordingStatus {
  bool recording = false;
  std::uint64_t elapsedSecs = 0;
  std::string activeSlot = "A";
  std::optional<std::uint64_t> freeA;
  std::optional<std::uint64_t> freeB;
  std::array<RecordingChannelStatus, 8> channels;
  std::string error;  // the last start's refusal
  bool operator==(const RecordingStatus&) const = default;
};

RecordingStatus build_recording_status(NdiRecorder& recorder);

// Compact JSON, keys in the order of the records.
std::string serialize_recording_status(const RecordingStatus& status);

// Emits "rec-status"; a failure is ignored.
void emit_recording_status(core::EventSink& shell, const RecordingStatus& status);

}  // namespace tavrin::ndi
