// The per-channel readings of the camera feature services, as the three
// reading caches of the shared state keep them.
#pragma once
#include <cstdint>
#include <string>

namespace tavrin::camera {

struct CameraAudioState {
  std::int32_t volume = 0;  // 0..100
  bool mute = false;
  bool agc = false;
  bool noiseReduction = false;
  std::string noiseLevel;  // "weak", "medium" or "strong"
  std::string source;      // "micIn" or "LineIn"
  bool operator==(const CameraAudioState&) const = default;
};

struct CameraStreamState {
  std::string output;  // "ndi", "rtsp", "srt" or "off"
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::string resolution;  // e.g. 1920X1080P30
  std::uint32_t recordHeight = 0;
  std::uint32_t recordFps = 0;
  std::string recordResolution;
  float recordBitrate = 0;     // Mbit/s; 0 when unknown
  float recordMaxBitrate = 0;  // the highest the camera takes at its recording size and rate; 0 when unknown
  std::string recordEncoder;   // "h264" or "h265"
  bool operator==(const CameraStreamState&) const = default;
};

struct CameraLinkReading {
  std::string medium;  // "eth", "wifi" or empty
  std::uint32_t mbitS = 0;
  bool gigabit = false;
  bool operator==(const CameraLinkReading&) const = default;
};

}  // namespace tavrin::camera
