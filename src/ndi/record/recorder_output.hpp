// The recording program's standard output: a stream of XML elements, of which
// five are read. Tags are found by their angle brackets alone; the stream's
// structure is not checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrin::ndi {

// <recording>: the program is receiving.
struct RecordingProgress {
  bool audio = false;  // "vu_dB" present and a floating-point number
  bool operator==(const RecordingProgress&) const = default;
};

// <record_started>: the program writes its file.
struct RecordStarted {
  std::string filename;
  std::uint32_t frame_rate_n = 0;
  std::uint32_t frame_rate_d = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const RecordStarted&) const = default;
};

// <record_stopped>: the file is finished.
struct RecordStopped {
  std::uint64_t frames = 0;
  bool operator==(const RecordStopped&) const = default;
};

struct RecordWarning {
  std::string text;
  bool operator==(const RecordWarning&) const = default;
};

struct RecordError {
  std::string text;
  bool operator==(const RecordError&) const = default;
};

using RecorderMessage = std::variant<RecordingProgress, RecordStarted, RecordStopped, RecordWarning, RecordError>;

// The message of one tag's body (the text between "<" and ">"); nothing for
// other elements, closing tags and declarations.
std::optional<RecorderMessage> parse_recorder_tag(std::string_view body);

// Cuts the output, as it arrives read by read, into tags.
class RecorderOutputScanner {
 public:
  // A partial tag longer than this is dropped.
  static constexpr std::size_t kMaxPending = 64 * 1024;

  // The messages of the tags that `bytes` completes, in order. Each read is
  // decoded as UTF-8 by itself, invalid bytes replaced.
  std::vector<RecorderMessage> take(std::string_view bytes);

  // The partial tag carried over to the next read.
  std::size_t pending() const { return buffer_.size(); }

 private:
  std::string buffer_;
};

}  // namespace tavrin::ndi
