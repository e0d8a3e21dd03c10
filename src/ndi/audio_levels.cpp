/*
 * Turns planar float audio frames into running sums of squares and peaks for at most two channels,
 * and later into a seven-byte level message. accumulate_audio_levels feeds each channel plane to
 * add_channel. build_level_message reads the accumulator, converts the figures with level_byte and
 * then resets them, so each message covers only the samples since the one before.
 */
#include "ndi/audio_levels.hpp"

#include "core/saturating_round.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin::ndi {

namespace {

void add_channel(AudioLevelAccumulator& accumulator, unsigned channel, const std::uint8_t* plane,
                 std::int32_t samples) {
  double sum = 0;
  float peak = accumulator.peak[channel];
  for (std::int32_t i = 0; i < samples; ++i) {
    float sample;
    // memcpy reads each float without relying on the plane's alignment.
    std::memcpy(&sample, plane + static_cast<std::size_t>(i) * sizeof(float), sizeof sample);
    // The squares are summed in double so that long runs between messages keep their precision.
    sum += static_cast<double>(sample) * sample;
    peak = std::max(peak, std::fabs(sample));
  }
  accumulator.sum_of_squares[channel] += sum;
  accumulator.peak[channel] = peak;
}

}  // namespace

void accumulate_audio_levels(AudioLevelAccumulator& accumulator, const lib::AudioFrameV3& frame) {
  if (frame.fourcc != lib::kFourccFltp) return;
  if (frame.no_samples <= 0 || frame.no_channels <= 0 || frame.channel_stride_in_bytes <= 0 || !frame.data) return;
  // channels follows the latest frame, capped at 2; any third or later plane is never read.
  accumulator.channels = std::min<unsigned>(static_cast<unsigned>(frame.no_channels), 2);
  add_channel(accumulator, 0, frame.data, frame.no_samples);
  if (frame.no_channels > 1)
    add_channel(accumulator, 1, frame.data + frame.channel_stride_in_bytes, frame.no_samples);
  accumulator.samples += static_cast<std::uint64_t>(frame.no_samples);
}

std::uint8_t level_byte(double amplitude) {
  if (std::isnan(amplitude) || amplitude <= 0) return 0;
  // Maps -60..0 dBFS linearly onto 0..1: an amplitude of 0.1 is -20 dB, so (-20 + 60) / 60 = 0.667
  // and 0.667 x 255 gives 170; 0.001 gives 0 and 1.0 gives 255.
  const double fraction = std::min(1.0, std::max(0.0, (20 * std::log10(amplitude) + 60) / 60));
  return static_cast<std::uint8_t>(std::clamp(core::round_to_i32(fraction * 255), 0, 255));
}

std::optional<LevelMessage> build_level_message(AudioLevelAccumulator& accumulator, std::uint8_t camera,
                                                AudioLevelAccumulator::Clock::time_point now) {
  if (accumulator.channels == 0 || accumulator.samples == 0) return std::nullopt;
  // Inside 30 ms nothing is reset, so these samples fold into the next message.
  if (now - accumulator.last_message < std::chrono::milliseconds(30)) return std::nullopt;
  // For mono, the right-hand bytes repeat the left channel's figures.
  const unsigned right = accumulator.channels == 1 ? 0 : 1;
  const auto samples = static_cast<double>(accumulator.samples);
  auto rms = [&](unsigned channel) {
    const double sum = accumulator.sum_of_squares[channel];
    // samples counts per channel, so sum / samples is the mean square of one channel.
    return sum == 0 ? 0.0 : std::sqrt(sum / samples);
  };
  const LevelMessage message{kLevelMessageTag,
                             camera,
                             static_cast<std::uint8_t>(accumulator.channels),
                             level_byte(accumulator.peak[0]),
                             level_byte(accumulator.peak[right]),
                             level_byte(rms(0)),
                             level_byte(rms(right))};
  accumulator.sum_of_squares = {};
  accumulator.peak = {};
  accumulator.samples = 0;
  accumulator.last_message = now;
  return message;
}

}  // namespace tavrin::ndi
