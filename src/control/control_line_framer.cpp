#include "control/control_line_framer.hpp"

#include "core/unicode.hpp"

#include <utility>

namespace tavrin::control {

std::vector<std::string> ControlLineFramer::push(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!fault_ && !bytes.empty()) {
    const auto end = bytes.find('\n');
    const auto taken = end == std::string_view::npos ? bytes.size() : end;
    // A carriage return at the end may belong to the line end, which the
    // limit does not count.
    const bool cr_last = taken > 0 ? bytes[taken - 1] == '\r' : pending_.ends_with('\r');
    if (pending_.size() + taken - (cr_last ? 1 : 0) > limit_) {
      fault_ = LineFault::TooLong;
      break;
    }
    pending_.append(bytes.substr(0, taken));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
    if (!core::is_valid_utf8(pending_)) {
      fault_ = LineFault::InvalidUtf8;
      break;
    }
    if (pending_.ends_with('\r')) pending_.pop_back();
    lines.push_back(std::move(pending_));
    pending_.clear();
  }
  if (fault_) pending_.clear();
  return lines;
}

std::optional<std::string> ControlLineFramer::finish() {
  if (fault_ || pending_.empty()) return std::nullopt;
  // Without a line feed a carriage return at the end counts.
  if (pending_.size() > limit_) fault_ = LineFault::TooLong;
  else if (!core::is_valid_utf8(pending_)) fault_ = LineFault::InvalidUtf8;
  if (fault_) {
    pending_.clear();
    return std::nullopt;
  }
  return std::exchange(pending_, {});
}

}  // namespace tavrin::control
