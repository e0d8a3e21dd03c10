// Audio levels for the page: running peak and RMS figures of a source's first
// two channels, and the 7-byte level message built from them at most every
// 30 ms. An accumulator belongs to one thread.
#pragma once
#include "ndi/ndi_lib.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace tavrin::ndi {

// The first byte of a level message.
inline constexpr std::uint8_t kLevelMessageTag = 9;

using LevelMessage = std::array<std::uint8_t, 7>;

struct AudioLevelAccumulator {
  using Clock = std::chrono::steady_clock;

  explicit AudioLevelAccumulator(Clock::time_point start = Clock::now()) : last_message(start) {}

  std::array<double, 2> sum_of_squares{};
  unsigned channels = 0;  // 1 or 2 after the first usable frame
  std::array<float, 2> peak{};
  std::uint64_t samples = 0;  // per channel, since the last message
  Clock::time_point last_message;
};

// Adds one audio frame as the runtime delivers it. Only 32-bit float planar
// frames with samples, channels, a channel stride and data count.
void accumulate_audio_levels(AudioLevelAccumulator& accumulator, const lib::AudioFrameV3& frame);

// 0 for -60 dBFS or quieter (and for a value that is not a number), 255 for
// 0 dBFS or louder, linear in decibels between.
std::uint8_t level_byte(double amplitude);

// [9, camera, channels, peak L, peak R, RMS L, RMS R] when at least 30 ms
// have passed since the last message and samples are waiting; the figures
// then start again.
std::optional<LevelMessage> build_level_message(AudioLevelAccumulator& accumulator, std::uint8_t camera,
                                                AudioLevelAccumulator::Clock::time_point now =
                                                    AudioLevelAccumulator::Clock::now());

}  // namespace tavrin::ndi
