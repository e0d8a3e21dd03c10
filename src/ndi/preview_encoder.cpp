/*
 * Turns a received 4-byte-per-pixel picture into a JPEG preview message. `block_map` gives each
 * target column and row its source span. The target rows are split into bands run on the
 * `BandPool`. In each band, source rows are summed into 16-bit column sums, grouped into blocks,
 * and averaged through `BlockMean`. When peaking is on, two more banded steps compute luma and
 * then edge marks, which the calling thread paints afterwards. Turbojpeg then appends the RGB
 * result after the tag byte. The profile factories and the grid override set the size, pacing,
 * bandwidth and quality.
 */
#include "ndi/preview_encoder.hpp"

#include <algorithm>
#include <array>
#include <turbojpeg.h>

namespace tavrin::ndi {

namespace {

// The RGB triple written over every marked pixel.
constexpr std::uint8_t kPaint[3] = {255, 32, 32};

// Target rows a band of a phase covers when `count` bands share `height` rows.
struct Bands {
  std::size_t count;
  std::uint32_t rows;
};

Bands split_rows(std::uint32_t height, std::size_t capacity) {
  // Aims for bands of about 16 rows, then clamps the count to between 1 and the pool's capacity.
  // For example, a height of 216 with capacity 4 gives wanted 14, count 4, and 54 rows a band.
  const std::size_t wanted = (height + 15) / 16;
  const std::size_t count = std::max<std::size_t>(1, std::min(capacity, wanted));
  return {count, static_cast<std::uint32_t>((height + count - 1) / count)};
}

void run_bands(BandPool& pool, Bands bands, std::uint32_t height,
               const std::function<void(std::uint32_t, std::uint32_t)>& step) {
  pool.run(bands.count, [&](std::size_t band) {
    const std::uint64_t y0 = band * std::uint64_t{bands.rows};
    // Rounding the band height up can make a band start at or past the last row; that band does
    // nothing.
    if (y0 >= height) return;
    // The last band ends at `height`, not at `y0 + rows`.
    step(static_cast<std::uint32_t>(y0), static_cast<std::uint32_t>(std::min<std::uint64_t>(height, y0 + bands.rows)));
  });
}

// Runs on the calling thread after every mark is known. Each marked pixel paints a 2×2 square,
// clamped at the right and bottom edges, so marks on the last row or column stay inside the
// picture.
void paint_marks(RgbPicture& rgb, const std::vector<std::uint8_t>& marks) {
  const std::uint32_t w = rgb.width;
  const std::uint32_t h = rgb.height;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      if (!marks[std::size_t{y} * w + x]) continue;
      for (std::uint32_t py : {y, std::min(y + 1, h - 1)})
        for (std::uint32_t px : {x, std::min(x + 1, w - 1)})
          std::copy_n(kPaint, 3, rgb.pixels.begin() + (std::size_t{py} * w + px) * 3);
    }
}

// Source rows a pass sums into 16-bit column sums: 255 x 257 = 65535.
constexpr std::uint32_t kRowsPerPass = 257;

// Widens one source row's samples into the column sums (Add false) or adds
// them (Add true). The fixed groups of 16 let the compiler work in vector
// registers at every optimisation level, a plain loop only at the highest.
template <bool Add>
void take_row(std::uint16_t* __restrict sums, const std::uint8_t* __restrict line, std::size_t count) {
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16)
    for (std::size_t k = 0; k < 16; ++k) sums[i + k] = (Add ? sums[i + k] : 0) + line[i + k];
  for (; i < count; ++i) sums[i] = (Add ? sums[i] : 0) + line[i];
}

// Sums source rows [first, end) into 16-bit column sums: the first row is
// widened into them, the others are added.
void sum_rows(std::uint16_t* sums, const PreviewPicture& picture, std::uint64_t first, std::uint64_t end,
              std::size_t samples) {
  // The stride was checked to be non-negative and to cover the rows before any band runs.
  const auto row = [&](std::uint64_t at) { return picture.bytes.data() + at * static_cast<std::size_t>(picture.stride); };
  // Needs `end > first`; `block_map` gives every block at least one row.
  take_row<false>(sums, row(first), samples);
  for (std::uint64_t at = first + 1; at < end; ++at) take_row<true>(sums, row(at), samples);
}

// The mean of a block of `count` pixels, sum / count truncated. Up to 2^16
// pixels it multiplies: with m = ceil(2^48 / count), (sum * m) >> 48 is exact
// for every sum up to 255 * count, as the error, below 255 * count / 2^48,
// stays under 1 / count. Larger blocks divide.
class BlockMean {
 public:
  static constexpr std::uint64_t kMaxMultiplied = std::uint64_t{1} << 16;

  explicit BlockMean(std::uint64_t count)
      : count_(count), multiplier_(count <= kMaxMultiplied ? ((std::uint64_t{1} << 48) + count - 1) / count : 0) {}
  std::uint8_t operator()(std::uint64_t sum) const { return multiplier_ != 0 ? multiplied(sum) : sum / count_; }
  // For a count of at most kMaxMultiplied.
  std::uint8_t multiplied(std::uint64_t sum) const { return static_cast<std::uint8_t>((sum * multiplier_) >> 48); }

 private:
  std::uint64_t count_;
  std::uint64_t multiplier_;
};

// The means of one block height's target row, one per target column.
struct BlockMeans {
  std::uint32_t rows = 0;
  std::vector<BlockMean> of_column;

  // Called only when the block height changes. Each target column's count is the block height
  // times that column's block width.
  void fill(std::uint32_t block_rows, const BlockMap& columns) {
    rows = block_rows;
    of_column.clear();
    for (std::size_t x = 0; x < columns.first.size(); ++x)
      of_column.emplace_back(std::uint64_t{block_rows} * (columns.end[x] - columns.first[x]));
  }
};

// The sums of one block's red, green and blue over its columns' sums, each
// column four samples in the picture's byte order. The byte order is a
// template argument so that the channel offsets are constants.
template <typename Sum, bool Bgr>
std::array<Sum, 3> block_sums(const std::uint16_t* column_sums, std::uint32_t first, std::uint32_t end) {
  constexpr std::size_t red = Bgr ? 2 : 0;
  constexpr std::size_t blue = Bgr ? 0 : 2;
  // Each source column has four sums; index 3, the fourth byte, is never read.
  const std::uint16_t* pixel = column_sums + std::size_t{first} * 4;
  const std::uint16_t* const last = column_sums + std::size_t{end} * 4;
  // Starts from the first column's sums, which relies on every block being at least one column
  // wide.
  std::array<Sum, 3> sums{pixel[red], pixel[1], pixel[blue]};
  for (pixel += 4; pixel < last; pixel += 4) {
    sums[0] += pixel[red];
    sums[1] += pixel[1];
    sums[2] += pixel[blue];
  }
  return sums;
}

// One target row whose blocks fit a single pass of column sums and the
// multiplied mean: each pixel's mean straight from the column sums, in
// 32-bit sums (at most 255 x 2^16).
template <bool Bgr>
void write_row_means(const std::uint16_t* column_sums, const BlockMap& columns, const BlockMeans& means,
                     std::uint8_t* __restrict target) {
  const std::uint32_t* first = columns.first.data();
  const std::uint32_t* end = columns.end.data();
  const BlockMean* mean = means.of_column.data();
  for (std::size_t x = 0, width = columns.first.size(); x < width; ++x, target += 3) {
    const auto sums = block_sums<std::uint32_t, Bgr>(column_sums, first[x], end[x]);
    // A local copy keeps the multiplier in a register across the three channels.
    const BlockMean block = mean[x];
    target[0] = block.multiplied(sums[0]);
    target[1] = block.multiplied(sums[1]);
    target[2] = block.multiplied(sums[2]);
  }
}

// One target row of taller or wider blocks: 64-bit sums over passes of at
// most kRowsPerPass source rows.
template <bool Bgr>
void write_row_means_in_passes(const PreviewPicture& picture, const BlockMap& columns, std::uint64_t first_row,
                               std::uint64_t end_row, const BlockMeans& means, std::uint16_t* column_sums,
                               std::size_t samples, std::vector<std::uint64_t>& sums, std::uint8_t* target) {
  const std::size_t width = columns.first.size();
  // Cleared for each target row; entry x × 3 + c holds column x, channel c.
  sums.assign(width * 3, 0);
  for (std::uint64_t pass = first_row; pass < end_row; pass += kRowsPerPass) {
    sum_rows(column_sums, picture, pass, std::min<std::uint64_t>(end_row, pass + kRowsPerPass), samples);
    for (std::size_t x = 0; x < width; ++x) {
      const auto block = block_sums<std::uint64_t, Bgr>(column_sums, columns.first[x], columns.end[x]);
      for (std::size_t c = 0; c < 3; ++c) sums[x * 3 + c] += block[c];
    }
  }
  // `operator()` divides when the block is too large to multiply.
  for (std::size_t x = 0; x < width * 3; ++x) target[x] = means.of_column[x / 3](sums[x]);
}

}  // namespace

EncodeProfile main_picture_profile(std::shared_ptr<const std::atomic<std::uint8_t>> peaking) {
  EncodeProfile profile;
  // Everything else keeps the struct's defaults, including tag 8 and no grid flag.
  profile.peaking = std::move(peaking);
  return profile;
}

EncodeProfile thumbnail_profile(std::uint8_t slot, std::shared_ptr<const std::atomic<bool>> grid) {
  return {.tag = slot,
          .max_width = 384,
          .min_interval = std::chrono::milliseconds(25),
          .bandwidth = lib::Bandwidth::Lowest,
          .audio = true,
          .quality = 68,
          .grid = std::move(grid)};
}

// Carries no grid or peaking pointer, so `with_grid_values` leaves it unchanged.
EncodeProfile cut_thumbnail_profile(std::uint8_t covered_slot, lib::Bandwidth main_bandwidth) {
  return {.tag = covered_slot,
          .max_width = 384,
          .min_interval = std::chrono::milliseconds(25),
          .bandwidth = main_bandwidth,
          .audio = false,
          .quality = 68};
}

// Takes the profile by value and is applied to each frame, so switching the grid flag takes effect
// on the next picture.
EncodeProfile with_grid_values(EncodeProfile profile) {
  if (profile.grid && profile.grid->load()) {
    profile.bandwidth = lib::Bandwidth::Highest;
    profile.max_width = 960;
    profile.quality = 72;
    profile.min_interval = std::chrono::milliseconds(15);
  }
  return profile;
}

// A lower threshold marks weaker edges. The encoder skips peaking at level 0, so 0 never reaches
// the edge test.
int peaking_threshold(std::uint8_t level) {
  switch (level) {
    case 0: return 0;
    case 1: return 56;
    case 2: return 36;
    default: return 22;
  }
}

// Integer spans that touch each other. For example, 1920 source columns onto 384 give [0,5),
// [5,10) and so on, ending at 1920. A span is widened to one source element when the integer
// division would leave it empty, and it is capped at `source`.
BlockMap block_map(std::uint32_t source, std::uint32_t target) {
  BlockMap map{std::vector<std::uint32_t>(target), std::vector<std::uint32_t>(target)};
  for (std::uint32_t i = 0; i < target; ++i) {
    const auto first = static_cast<std::uint32_t>(std::uint64_t{i} * source / target);
    const auto end = static_cast<std::uint32_t>(std::uint64_t{i + 1} * source / target);
    map.first[i] = first;
    map.end[i] = std::min(std::max(end, first + 1), source);
  }
  return map;
}

void downscale_stripe(const PreviewPicture& picture, bool bgr, const BlockMap& columns, const BlockMap& rows,
                      RgbPicture& out, std::uint32_t y0, std::uint32_t y1) {
  const std::uint32_t w = out.width;
  // Every source sample a target row reads, 4 a pixel, summed down its block's rows.
  const std::size_t samples = std::size_t{columns.end[w - 1]} * 4;
  std::vector<std::uint16_t> column_sums(samples);
  std::vector<std::uint64_t> sums;
  std::uint32_t widest = 0;
  // The widest block decides whether a target row fits the single-pass, 32-bit, multiplied path.
  for (std::uint32_t x = 0; x < w; ++x) widest = std::max(widest, columns.end[x] - columns.first[x]);
  BlockMeans means[2];
  std::size_t next_means = 0;
  for (std::uint32_t y = y0; y < y1; ++y) {
    // Block heights take at most two values: keep the means of both.
    const std::uint32_t block_rows = rows.end[y] - rows.first[y];
    // Both caches start with `rows` at 0, which never matches, since every block height is at
    // least 1.
    BlockMeans* row_means = means[0].rows == block_rows ? &means[0] : means[1].rows == block_rows ? &means[1] : nullptr;
    if (!row_means) {
      // Alternates which cache is replaced, so the two heights stay cached.
      row_means = &means[next_means++ % 2];
      row_means->fill(block_rows, columns);
    }
    std::uint8_t* target = out.pixels.data() + std::size_t{y} * w * 3;
    // At most 257 rows keeps each 16-bit column sum within 65535. At most 2^16 pixels a block
    // keeps the multiplied mean exact. For example, 1920×1080 scaled to 384×216 uses 5×5 blocks of
    // 25 pixels and takes this path.
    if (block_rows <= kRowsPerPass && std::uint64_t{widest} * block_rows <= BlockMean::kMaxMultiplied) {
      sum_rows(column_sums.data(), picture, rows.first[y], rows.end[y], samples);
      (bgr ? write_row_means<true> : write_row_means<false>)(column_sums.data(), columns, *row_means, target);
    } else {
      (bgr ? write_row_means_in_passes<true> : write_row_means_in_passes<false>)(
          picture, columns, rows.first[y], rows.end[y], *row_means, column_sums.data(), samples, sums, target);
    }
  }
}

void luma_stripe(const RgbPicture& rgb, std::vector<std::uint8_t>& luma, std::uint32_t y0, std::uint32_t y1) {
  for (std::size_t i = std::size_t{y0} * rgb.width; i < std::size_t{y1} * rgb.width; ++i) {
    const std::uint8_t* p = rgb.pixels.data() + i * 3;
    // The weights sum to 256, so a grey pixel keeps its value: 255 gives (256 × 255) >> 8 = 255.
    luma[i] = static_cast<std::uint8_t>((77u * p[0] + 150u * p[1] + 29u * p[2]) >> 8);
  }
}

void edge_mark_stripe(const std::vector<std::uint8_t>& luma, std::uint32_t width, std::uint32_t height, int threshold,
                      std::vector<std::uint8_t>& marks, std::uint32_t y0, std::uint32_t y1) {
  // Skips the border rows and columns, whose four neighbours are not all there. A band reads the
  // neighbouring rows of other bands from the luma the previous step wrote.
  for (std::uint32_t y = std::max(y0, 1u); y < std::min(y1, height - 1); ++y)
    for (std::uint32_t x = 1; x + 1 < width; ++x) {
      const std::size_t i = std::size_t{y} * width + x;
      const int centre = luma[i];
      // Pixels with luma 23 or less are never marked; their entries keep the vector's initial 0.
      if (centre <= 23) continue;
      const int around = luma[i - width] + luma[i + width] + luma[i - 1] + luma[i + 1];
      // The centre against its four neighbours. For example, a centre of 100 with neighbours
      // summing to 320 gives 80, which is marked at level 1 (threshold 56).
      const int response = 4 * centre - around;
      marks[i] = (response < 0 ? -response : response) >= threshold;
    }
}

// A null handle makes every `compress` call return false.
JpegCompressor::JpegCompressor() : handle_(tjInitCompress()) {}

JpegCompressor::~JpegCompressor() {
  if (handle_) tjDestroy(static_cast<tjhandle>(handle_));
}

bool JpegCompressor::compress(const RgbPicture& rgb, int quality, std::vector<std::uint8_t>& out) {
  if (!handle_) return false;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // The row pitch is three bytes a pixel with no padding, and the quality is clamped to 1..100.
  const int failed = tjCompress2(static_cast<tjhandle>(handle_), rgb.pixels.data(), static_cast<int>(rgb.width),
                                 static_cast<int>(rgb.width * 3), static_cast<int>(rgb.height), TJPF_RGB, &jpeg, &size,
                                 TJSAMP_420, std::clamp(quality, 1, 100), 0);
  // Appends after whatever `out` already holds, such as the tag byte.
  if (failed == 0) out.insert(out.end(), jpeg, jpeg + size);
  // The buffer turbojpeg allocated is released whether or not compression succeeded.
  tjFree(jpeg);
  return failed == 0;
}

PreviewEncoder::PreviewEncoder(const std::string& name, std::size_t workers) : bands_(name, workers) {}

std::optional<RgbPicture> PreviewEncoder::scale_and_mark(const PreviewPicture& picture,
                                                         const EncodeProfile& profile) {
  if (picture.width < 2 || picture.height < 2 || picture.bytes.empty()) return std::nullopt;
  const std::uint64_t source_width = static_cast<std::uint64_t>(picture.width);
  const std::uint64_t source_height = static_cast<std::uint64_t>(picture.height);
  if (picture.stride < 0 || static_cast<std::uint64_t>(picture.stride) < 4 * source_width) return std::nullopt;
  // The last row only needs 4 × width bytes, not a full stride. For example, 2 rows of width 2
  // with stride 16 need 16 + 8 = 24 bytes.
  if ((source_height - 1) * static_cast<std::uint64_t>(picture.stride) + 4 * source_width > picture.bytes.size())
    return std::nullopt;
  bool bgr;
  if (picture.fourcc == lib::kFourccRgba || picture.fourcc == lib::kFourccRgbx)
    bgr = false;
  else if (picture.fourcc == lib::kFourccBgra || picture.fourcc == lib::kFourccBgrx)
    bgr = true;
  else
    return std::nullopt;

  // The width is capped by the profile and by the source, held at 2 or more, and rounded down to
  // even.
  std::uint64_t width = std::max<std::uint64_t>(std::min<std::uint64_t>(profile.max_width, source_width), 2) & ~1ull;
  // The height keeps the aspect ratio rounded to nearest, then is made even and at least 2. For
  // example, 1920×1080 with a limit of 384 gives (384 × 1080 + 960) / 1920 = 216.
  std::uint64_t height = std::max<std::uint64_t>((width * source_height + source_width / 2) / source_width, 2) & ~1ull;
  RgbPicture rgb{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                 std::vector<std::uint8_t>(width * height * 3)};
  const BlockMap columns = block_map(static_cast<std::uint32_t>(source_width), rgb.width);
  const BlockMap rows = block_map(static_cast<std::uint32_t>(source_height), rgb.height);
  // The same band split serves all three banded steps.
  const Bands bands = split_rows(rgb.height, bands_.capacity());
  run_bands(bands_, bands, rgb.height, [&](std::uint32_t y0, std::uint32_t y1) {
    downscale_stripe(picture, bgr, columns, rows, rgb, y0, y1);
  });

  // The peaking level is read once, so the whole frame uses one level.
  const std::uint8_t level = profile.peaking ? profile.peaking->load() : 0;
  // The edge test needs at least one interior pixel with all four neighbours.
  if (level != 0 && rgb.width >= 3 && rgb.height >= 3) {
    std::vector<std::uint8_t> luma(std::size_t{rgb.width} * rgb.height);
    std::vector<std::uint8_t> marks(luma.size());
    run_bands(bands_, bands, rgb.height, [&](std::uint32_t y0, std::uint32_t y1) { luma_stripe(rgb, luma, y0, y1); });
    const int threshold = peaking_threshold(level);
    run_bands(bands_, bands, rgb.height, [&](std::uint32_t y0, std::uint32_t y1) {
      edge_mark_stripe(luma, rgb.width, rgb.height, threshold, marks, y0, y1);
    });
    paint_marks(rgb, marks);
  }
  return rgb;
}

std::optional<std::vector<std::uint8_t>> PreviewEncoder::encode_preview_frame(const PreviewPicture& picture,
                                                                              const EncodeProfile& profile) {
  auto rgb = scale_and_mark(picture, profile);
  if (!rgb) return std::nullopt;
  std::vector<std::uint8_t> message;
  // Only an initial capacity; the JPEG may be larger, and the vector then grows.
  message.reserve(1 + std::size_t{rgb->width} * rgb->height / 6 + 1024);
  // The tag goes first so that `compress` appends the JPEG behind it.
  message.push_back(profile.tag);
  if (!jpeg_.compress(*rgb, profile.quality, message)) return std::nullopt;
  return message;
}

}  // namespace tavrin::ndi
