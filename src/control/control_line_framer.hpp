// Cuts a control client's byte stream into request lines.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::control {

// The longest request line a client may send, line end not counted.
inline constexpr std::size_t kControlLineLimit = std::size_t{1} << 20;

// Why a client's stream can be read no further.
enum class LineFault {
  InvalidUtf8,  // a line holds bytes that are not UTF-8
  TooLong,      // a line grew past the limit before its line feed came
};

// Lines end with a line feed; the line feed and one carriage return directly
// before it are removed, any other carriage return stays. Every line must be
// UTF-8. At the first fault the framer stops: the lines before the bad one
// are still returned, the bad one and everything after it are not.
class ControlLineFramer {
 public:
  explicit ControlLineFramer(std::size_t limit = kControlLineLimit) : limit_(limit) {}

  // Takes the next bytes of the stream and returns the lines they complete.
  std::vector<std::string> push(std::string_view bytes);

  // At the end of the stream: the last line, which had no line feed, as it
  // is (a carriage return at its end stays, and counts toward the limit);
  // none when nothing was pending, the framer has stopped or the line is at
  // fault.
  std::optional<std::string> finish();

  std::optional<LineFault> fault() const { return fault_; }

 private:
  const std::size_t limit_;
  std::string pending_;
  std::optional<LineFault> fault_;
};

}  // namespace tavrin::control
