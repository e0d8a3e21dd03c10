// Splits the bytes of a raw VISCA byte stream into messages at FF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrin::transport {

// Bytes received from a camera and not consumed yet. A message runs up to and
// including the next FF and is at most `limit` bytes long: a longer run is not
// a VISCA message and is dropped whole, so the buffer never holds more than the
// limit plus the bytes of one read.
class ViscaFramer {
 public:
  static constexpr std::size_t kDefaultLimit = 4096;

  explicit ViscaFramer(std::size_t limit = kDefaultLimit) : limit_(limit) {}

  void append(std::span<const std::uint8_t> bytes);

  // The next whole message, cut off the front of the buffer, or nothing while
  // no FF is buffered.
  std::optional<std::vector<std::uint8_t>> next();

  // Forgets every whole message waiting in the buffer. A partial message at its
  // end began before this call, so it is dropped as well once its FF arrives.
  void discard_waiting();

  std::size_t buffered() const { return buffer_.size() - start_; }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;  // first unconsumed byte
  std::size_t limit_;
  bool skip_partial_ = false;
};

}  // namespace tavrin::transport
