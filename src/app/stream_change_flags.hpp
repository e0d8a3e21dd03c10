// One flag per channel: a change of that camera's stream settings is running.
#pragma once
#include <array>
#include <cstddef>
#include <mutex>

namespace tavrin::app {

class StreamChangeFlags {
 public:
  // Sets the channel's flag; false when it was set already.
  bool try_begin(std::size_t index) {
    std::lock_guard lock(mutex_);
    if (busy_.at(index)) return false;
    busy_[index] = true;
    return true;
  }
  void end(std::size_t index) {
    std::lock_guard lock(mutex_);
    busy_.at(index) = false;
  }
  bool busy(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return busy_.at(index);
  }

 private:
  mutable std::mutex mutex_;
  std::array<bool, 8> busy_{};
};

}  // namespace tavrin::app
