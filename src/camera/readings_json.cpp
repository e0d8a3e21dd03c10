#include "camera/readings_json.hpp"

#include "core/json_writer.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::camera {

using nlohmann::ordered_json;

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
  out["recordBitrate"] = core::json_or_null(stream.recordBitrate);
  out["recordMaxBitrate"] = core::json_or_null(stream.recordMaxBitrate);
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
