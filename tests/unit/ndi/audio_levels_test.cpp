/*
 * Checks the audio meter. level_byte maps an amplitude to 0–255, and accumulate_audio_levels
 * gathers the peak and RMS figures of planar float frames. build_level_message turns what was
 * gathered into a message at most once per 30 ms and then starts the figures again. Every test
 * passes explicit times measured from one start instant, so the 30 ms window is exact.
 */
#include "ndi/audio_levels.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavrin::ndi {
namespace {

using namespace std::chrono_literals;
using Clock = AudioLevelAccumulator::Clock;

// A planar float frame: one plane per entry of `planes`, all of one length.
struct TestFrame {
  // frame.data points into this vector, so the TestFrame must outlive any read of its frame.
  std::vector<float> samples;
  lib::AudioFrameV3 frame{};
};

// Planes are laid end to end and the stride is one plane's length in bytes, so plane i starts i
// strides after data. Every plane must be as long as the first.
TestFrame planar(const std::vector<std::vector<float>>& planes, std::uint32_t fourcc = lib::kFourccFltp) {
  TestFrame made;
  for (const auto& plane : planes) made.samples.insert(made.samples.end(), plane.begin(), plane.end());
  made.frame.sample_rate = 48000;
  made.frame.no_channels = static_cast<std::int32_t>(planes.size());
  made.frame.no_samples = static_cast<std::int32_t>(planes.front().size());
  made.frame.fourcc = fourcc;
  made.frame.data = reinterpret_cast<std::uint8_t*>(made.samples.data());
  made.frame.channel_stride_in_bytes = static_cast<std::int32_t>(planes.front().size() * sizeof(float));
  return made;
}

TEST(LevelByte, IsLinearInDecibelsFromMinus60To0) {
  // -60 dB maps to 0 and 0 dB to 255. 0.5 is -6.02 dB, and 53.98/60 of 255 is 229.4, giving 229.
  // 0.1 is -20 dB, and 40/60 gives 170. 0.01 is -40 dB, and 20/60 gives 85. Values above 1 and
  // infinity clamp to 255; zero, negatives and NaN give 0.
  const std::pair<double, int> cases[] = {
      {1.0, 255}, {0.5, 229}, {0.1, 170}, {0.01, 85}, {0.001, 0}, {2.0, 255}, {0.0, 0}, {-1.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), 255},
  };
  for (auto [amplitude, expected] : cases) EXPECT_EQ(level_byte(amplitude), expected) << amplitude;
}

TEST(LevelMessage, PeaksAndRmsOfBothChannels) {
  const auto start = Clock::now();
  AudioLevelAccumulator accumulator(start);
  // The left plane peaks at 1.0 from -1.0; the right plane peaks at 0.01.
  auto frame = planar({{0.5f, -1.0f, 0.0f, 0.0f}, {0.01f, -0.01f, 0.01f, -0.01f}});
  accumulate_audio_levels(accumulator, frame.frame);
  // After the leading 9, the fields are the slot passed here (4), the channel count, the two peaks
  // and the two RMS levels, left before right.
  const auto message = build_level_message(accumulator, 4, start + 30ms);
  ASSERT_TRUE(message);
  // RMS left: sqrt(1.25 / 4) = 0.559; right: 0.01.
  EXPECT_EQ(*message, (LevelMessage{9, 4, 2, 255, 85, level_byte(std::sqrt(1.25 / 4)), 85}));
  // The figures start again; channels stay.
  EXPECT_EQ(accumulator.samples, 0u);
  EXPECT_EQ(accumulator.channels, 2u);
  // Nothing was gathered since the last message, so there is no message even 60 ms later.
  EXPECT_FALSE(build_level_message(accumulator, 4, start + 90ms));
}

TEST(LevelMessage, MonoRepeatsItsChannelAndSilenceGivesZeroes) {
  const auto start = Clock::now();
  AudioLevelAccumulator accumulator(start);
  auto mono = planar({{0.1f, -0.1f}});
  accumulate_audio_levels(accumulator, mono.frame);
  // With one channel the right figures repeat the left. Both the peak and the RMS of ±0.1 are 0.1,
  // which gives 170.
  EXPECT_EQ(build_level_message(accumulator, 0, start + 31ms), (LevelMessage{9, 0, 1, 170, 170, 170, 170}));
  auto silence = planar({{0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}});
  accumulate_audio_levels(accumulator, silence.frame);
  // A third channel is ignored.
  EXPECT_EQ(build_level_message(accumulator, 7, start + 62ms), (LevelMessage{9, 7, 2, 0, 0, 0, 0}));
}

TEST(LevelMessage, FramesWithin30MsJoinTheNextMessage) {
  const auto start = Clock::now();
  AudioLevelAccumulator accumulator(start);
  auto quiet = planar({{0.01f}});
  auto loud = planar({{1.0f}});
  accumulate_audio_levels(accumulator, quiet.frame);
  // 29 ms after start is too early, so the quiet frame stays gathered.
  EXPECT_FALSE(build_level_message(accumulator, 1, start + 29ms));
  accumulate_audio_levels(accumulator, loud.frame);
  const auto message = build_level_message(accumulator, 1, start + 30ms);
  ASSERT_TRUE(message);
  // Both frames form one message, whose peak is the loud sample's 1.0.
  EXPECT_EQ((*message)[3], 255);
  EXPECT_EQ(accumulator.samples, 0u);
}

TEST(LevelMessage, UnusableFramesLeaveTheAccumulatorAlone) {
  const auto start = Clock::now();
  AudioLevelAccumulator accumulator(start);
  auto sixteen_bit = planar({{0.5f, 0.5f}}, lib::fourcc('S', '1', '6', ' '));
  auto no_samples = planar({{0.5f}});
  no_samples.frame.no_samples = 0;
  auto no_stride = planar({{0.5f}});
  no_stride.frame.channel_stride_in_bytes = 0;
  auto no_data = planar({{0.5f}});
  no_data.frame.data = nullptr;
  // Each frame has one flaw: a 16-bit fourcc, zero samples, zero stride or a null data pointer.
  // None is gathered, not even its channel count.
  for (const auto* frame : {&sixteen_bit, &no_samples, &no_stride, &no_data})
    accumulate_audio_levels(accumulator, frame->frame);
  EXPECT_EQ(accumulator.channels, 0u);
  EXPECT_FALSE(build_level_message(accumulator, 0, start + 1s));
}

TEST(LevelMessage, SamplesThatAreNotNumbersGiveZeroAndInfinityFullScale) {
  const auto start = Clock::now();
  AudioLevelAccumulator accumulator(start);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto frame = planar({{nan, nan}, {-inf, 0.0f}});
  accumulate_audio_levels(accumulator, frame.frame);
  // NaN reads as silence and -inf as full scale. Left peak and RMS are 0; right peak is 255, and
  // right RMS is 255 because a squared infinity stays infinite.
  EXPECT_EQ(build_level_message(accumulator, 2, start + 30ms), (LevelMessage{9, 2, 2, 0, 255, 0, 255}));
}

}  // namespace
}  // namespace tavrin::ndi
