// Making one preview message from a received picture: scaled down with a box
// filter, focus-peaking marks painted when the profile asks for them, and
// encoded as a baseline 4:2:0 JPEG behind the profile's tag byte.
#pragma once
#include "ndi/band_pool.hpp"
#include "ndi/ndi_lib.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavrin::ndi {

// How one preview stream is received and encoded.
struct EncodeProfile {
  std::uint8_t tag = 8;  // first byte of every message: the preview slot 0..8
  std::uint32_t max_width = 1280;
  std::chrono::milliseconds min_interval{33};
  lib::Bandwidth bandwidth = lib::Bandwidth::Highest;
  bool audio = true;
  std::uint8_t quality = 80;
  // The engine's focus-peaking level 0..3 (above 3 counts as 3); none: no peaking.
  std::shared_ptr<const std::atomic<std::uint8_t>> peaking;
  // The engine's grid flag; while it is set the grid values replace the profile's.
  std::shared_ptr<const std::atomic<bool>> grid;
};

// The main picture (slot 8) with the engine's peaking level.
EncodeProfile main_picture_profile(std::shared_ptr<const std::atomic<std::uint8_t>> peaking);
// The thumbnail of `slot` (0..7), following the engine's grid flag.
EncodeProfile thumbnail_profile(std::uint8_t slot, std::shared_ptr<const std::atomic<bool>> grid);
// The thumbnail cut from the main picture for the slot it covers.
EncodeProfile cut_thumbnail_profile(std::uint8_t covered_slot, lib::Bandwidth main_bandwidth);
// `profile` with the grid values when it follows a grid flag that is set.
EncodeProfile with_grid_values(EncodeProfile profile);

// A received picture: 4 bytes a pixel in the byte order its FourCC names.
struct PreviewPicture {
  std::span<const std::uint8_t> bytes;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;  // bytes from one row to the next
  std::uint32_t fourcc = 0;
};

// The focus-peaking threshold of a level (0: none).
int peaking_threshold(std::uint8_t level);

// An RGB picture, 3 bytes a pixel, rows of 3 x width bytes.
struct RgbPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// Where target column (or row) i reads from: [first[i], end[i]) of the source.
struct BlockMap {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> end;
};
BlockMap block_map(std::uint32_t source, std::uint32_t target);

// The per-band steps, each over target rows [y0, y1).
void downscale_stripe(const PreviewPicture& picture, bool bgr, const BlockMap& columns, const BlockMap& rows,
                      RgbPicture& out, std::uint32_t y0, std::uint32_t y1);
void luma_stripe(const RgbPicture& rgb, std::vector<std::uint8_t>& luma, std::uint32_t y0, std::uint32_t y1);
void edge_mark_stripe(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height, int threshold,
                      std::vector<std::uint8_t>& marks, std::uint32_t y0, std::uint32_t y1);

// Compresses RGB pictures to JPEG; one per encoder thread.
class JpegCompressor {
 public:
  JpegCompressor();
  ~JpegCompressor();
  JpegCompressor(const JpegCompressor&) = delete;
  JpegCompressor& operator=(const JpegCompressor&) = delete;

  // Appends a baseline 8-bit 4:2:0 JPEG of `rgb` to `out`; false on an
  // encoder error.
  bool compress(const RgbPicture& rgb, int quality, std::vector<std::uint8_t>& out);

 private:
  void* handle_;
};

// The work of one encoder thread: its band workers and its JPEG compressor.
class PreviewEncoder {
 public:
  // `name` names the worker threads.
  explicit PreviewEncoder(const std::string& name, std::size_t workers = preview_worker_limit());

  // The message for `picture`: the tag byte, then the JPEG. None for an
  // unusable picture (smaller than 2 x 2, no data, a stride below 4 bytes a
  // pixel, bytes that do not cover the rows, another FourCC) or when the
  // JPEG encoder fails.
  std::optional<std::vector<std::uint8_t>> encode_preview_frame(const PreviewPicture& picture,
                                                                const EncodeProfile& profile);

  // The scaled picture with its peaking marks, before the JPEG step; none
  // for an unusable picture.
  std::optional<RgbPicture> scale_and_mark(const PreviewPicture& picture, const EncodeProfile& profile);

 private:
  BandPool bands_;
  JpegCompressor jpeg_;
};

}  // namespace tavrin::ndi
