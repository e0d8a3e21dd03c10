// The strip meters' levels as the meter receivers measure them: eight
// entries under one lock, written by the receivers, read by the meters task.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tavrin::ndi {

struct MeterLevel {
  std::optional<std::chrono::steady_clock::time_point> captured;  // none: no level
  std::uint8_t peakL = 0, peakR = 0;
  std::uint8_t rmsL = 0, rmsR = 0;
  std::uint8_t channels = 0;
};

class MeterLevels {
 public:
  void set(std::size_t camera, const MeterLevel& level) {
    std::lock_guard lock(mutex_);
    levels_.at(camera) = level;
  }
  void clear(std::size_t camera) { set(camera, MeterLevel{}); }
  std::array<MeterLevel, 8> copy() const {
    std::lock_guard lock(mutex_);
    return levels_;
  }

 private:
  mutable std::mutex mutex_;
  std::array<MeterLevel, 8> levels_;
};

}  // namespace tavrin::ndi
