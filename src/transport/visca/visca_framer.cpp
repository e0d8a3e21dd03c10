#include "transport/visca/visca_framer.hpp"

#include <algorithm>

namespace tavrin::transport {

void ViscaFramer::append(std::span<const std::uint8_t> bytes) {
  if (start_ > 0) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() > limit_ && std::find(buffer_.begin(), buffer_.end(), 0xFF) == buffer_.end()) {
    // Too long to be a message: drop it, and its rest up to the next FF.
    buffer_.clear();
    skip_partial_ = true;
  }
}

std::optional<std::vector<std::uint8_t>> ViscaFramer::next() {
  while (true) {
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
    const auto end = std::find(begin, buffer_.end(), 0xFF);
    if (end == buffer_.end()) return std::nullopt;
    std::vector<std::uint8_t> message(begin, end + 1);
    start_ += message.size();
    if (start_ == buffer_.size()) {
      buffer_.clear();
      start_ = 0;
    }
    if (skip_partial_) {
      skip_partial_ = false;
      continue;
    }
    if (message.size() > limit_) continue;
    return message;
  }
}

void ViscaFramer::discard_waiting() {
  // With bytes after the last FF, a message is under way: skip to its end.
  if (buffered() > 0) skip_partial_ = buffer_.back() != 0xFF;
  buffer_.clear();
  start_ = 0;
}

}  // namespace tavrin::transport
