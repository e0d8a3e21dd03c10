// The part of the NDI runtime's C interface that this program calls: the
// records it passes and gets back, the values it uses and the types of the
// entry points it resolves. The layouts are those of the runtime's 64-bit
// build; the checks at the end hold them to it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tavrin::ndi::lib {

// A four-character code as the runtime packs it: the first character in the
// lowest byte.
constexpr std::uint32_t fourcc(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

inline constexpr std::uint32_t kFourccRgba = fourcc('R', 'G', 'B', 'A');
inline constexpr std::uint32_t kFourccRgbx = fourcc('R', 'G', 'B', 'X');
inline constexpr std::uint32_t kFourccBgra = fourcc('B', 'G', 'R', 'A');
inline constexpr std::uint32_t kFourccBgrx = fourcc('B', 'G', 'R', 'X');
inline constexpr std::uint32_t kFourccUyvy = fourcc('U', 'Y', 'V', 'Y');
// 32-bit floating-point samples, one plane per channel.
inline constexpr std::uint32_t kFourccFltp = fourcc('F', 'L', 'T', 'p');

// What a capture returned.
enum class FrameType : std::int32_t {
  None = 0,
  Video = 1,
  Audio = 2,
  Metadata = 3,
  Error = 4,
  StatusChange = 100,
};

enum class ColorFormat : std::int32_t {
  RgbxRgba = 2,  // 4 bytes a pixel: R, G, B, then X or A
};

enum class Bandwidth : std::int32_t {
  Lowest = 0,
  AudioOnly = 10,
  Highest = 100,
};

// One source: its NDI name and its address text (either may be null).
struct Source {
  const char* name;
  const char* url;
};

struct FindCreate {
  bool show_local_sources;
  const char* groups;
  const char* extra_ips;
};

struct RecvCreateV3 {
  Source source_to_connect_to;
  ColorFormat color_format;
  Bandwidth bandwidth;
  bool allow_video_fields;
  const char* recv_name;
};

struct VideoFrameV2 {
  std::int32_t xres;
  std::int32_t yres;
  std::uint32_t fourcc;
  std::int32_t frame_rate_n;
  std::int32_t frame_rate_d;
  float picture_aspect_ratio;
  std::int32_t frame_format_type;
  std::int64_t timecode;
  std::uint8_t* data;
  std::int32_t line_stride_in_bytes;
  const char* metadata;
  std::int64_t timestamp;
};

struct AudioFrameV3 {
  std::int32_t sample_rate;
  std::int32_t no_channels;
  std::int32_t no_samples;
  std::int64_t timecode;
  std::uint32_t fourcc;
  std::uint8_t* data;
  std::int32_t channel_stride_in_bytes;
  const char* metadata;
  std::int64_t timestamp;
};

struct MetadataFrame {
  std::int32_t length;
  std::int64_t timecode;
  char* data;
};

// Opaque handles of the runtime's finder and receiver.
using FindInstance = void*;
using RecvInstance = void*;

// The entry points, by the runtime's names.
using InitializeFn = bool();
using FindCreateV2Fn = FindInstance(const FindCreate* settings);
using FindWaitForSourcesFn = bool(FindInstance finder, std::uint32_t timeout_ms);
using FindGetCurrentSourcesFn = const Source*(FindInstance finder, std::uint32_t* count);
using RecvCreateV3Fn = RecvInstance(const RecvCreateV3* settings);
using RecvDestroyFn = void(RecvInstance receiver);
using RecvConnectFn = void(RecvInstance receiver, const Source* source);
using RecvCaptureV3Fn = FrameType(RecvInstance receiver, VideoFrameV2* video, AudioFrameV3* audio,
                                  MetadataFrame* metadata, std::uint32_t timeout_ms);
using RecvFreeVideoV2Fn = void(RecvInstance receiver, const VideoFrameV2* video);
using RecvFreeAudioV3Fn = void(RecvInstance receiver, const AudioFrameV3* audio);

#if defined(__x86_64__)
static_assert(sizeof(bool) == 1 && sizeof(FrameType) == 4);
static_assert(sizeof(Source) == 16 && offsetof(Source, url) == 8);
static_assert(sizeof(FindCreate) == 24 && offsetof(FindCreate, groups) == 8 && offsetof(FindCreate, extra_ips) == 16);
static_assert(sizeof(RecvCreateV3) == 40 && offsetof(RecvCreateV3, color_format) == 16 &&
              offsetof(RecvCreateV3, bandwidth) == 20 && offsetof(RecvCreateV3, allow_video_fields) == 24 &&
              offsetof(RecvCreateV3, recv_name) == 32);
static_assert(sizeof(VideoFrameV2) == 72 && offsetof(VideoFrameV2, fourcc) == 8 &&
              offsetof(VideoFrameV2, frame_format_type) == 24 && offsetof(VideoFrameV2, timecode) == 32 &&
              offsetof(VideoFrameV2, data) == 40 && offsetof(VideoFrameV2, line_stride_in_bytes) == 48 &&
              offsetof(VideoFrameV2, metadata) == 56 && offsetof(VideoFrameV2, timestamp) == 64);
static_assert(sizeof(AudioFrameV3) == 64 && offsetof(AudioFrameV3, timecode) == 16 &&
              offsetof(AudioFrameV3, fourcc) == 24 && offsetof(AudioFrameV3, data) == 32 &&
              offsetof(AudioFrameV3, channel_stride_in_bytes) == 40 && offsetof(AudioFrameV3, metadata) == 48 &&
              offsetof(AudioFrameV3, timestamp) == 56);
static_assert(sizeof(MetadataFrame) == 24 && offsetof(MetadataFrame, timecode) == 8 &&
              offsetof(MetadataFrame, data) == 16);
#endif

}  // namespace tavrin::ndi::lib
