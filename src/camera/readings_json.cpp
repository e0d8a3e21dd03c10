#include "camera/readings_json.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string>

namespace tavrin::camera {
namespace {

using nlohmann::ordered_json;

// The shortest decimal that reads back as the same 32-bit value, carried as
// the double of that decimal, which the writer gives in the same digits (with
// ".0" on a whole number); null when not finite.
ordered_json float_json(float value) {
  if (!std::isfinite(value)) return nullptr;
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return std::stod(std::string(digits, end));
}

}  // namespace

ordered_json to_json(const CameraAudioState& audio) {
  ordered_json out = ordered_json::object();
  out["volume"] = audio.volume;
  out["mute"] = audio.mute;
  out["agc"] = audio.agc;
  out["noiseReduction"] = audio.noiseReduction;
  out["noiseLevel"] = audio.noiseLevel;
  out["source"] = audio.source;
  return out;
}

ordered_json to_json(const CameraStreamState& stream) {
  ordered_json out = ordered_json::object();
  out["output"] = stream.output;
  out["height"] = stream.height;
  out["fps"] = stream.fps;
  out["resolution"] = stream.resolution;
  out["recordHeight"] = stream.recordHeight;
  out["recordFps"] = stream.recordFps;
  out["recordResolution"] = stream.recordResolution;
  out["recordBitrate"] = float_json(stream.recordBitrate);
  out["recordMaxBitrate"] = float_json(stream.recordMaxBitrate);
  out["recordEncoder"] = stream.recordEncoder;
  return out;
}

ordered_json to_json(const CameraLinkReading& link) {
  ordered_json out = ordered_json::object();
  out["medium"] = link.medium;
  out["mbitS"] = link.mbitS;
  out["gigabit"] = link.gigabit;
  return out;
}

}  // namespace tavrin::camera
