/*
 * Exercises PreviewEncoder from whole frames down to its parts. make_picture builds padded
 * 4-byte-per-pixel pictures in RGB or BGR order. encode_preview_frame turns them into a tag byte
 * followed by a JPEG, which read_jpeg inspects with TurboJPEG, while scale_and_mark exposes the
 * box-filtered RGB before encoding. block_map, downscale_stripe, edge_mark_stripe and
 * peaking_threshold are checked directly against hand-worked or plainly computed results, with
 * peaking levels handed to profiles through the shared atomic that level() makes.
 */
#include "ndi/preview_encoder.hpp"

#include <gtest/gtest.h>

#include <turbojpeg.h>

namespace tavrin::ndi {
namespace {

// A picture of `width` x `height` in `fourcc`'s byte order whose colour at
// (x, y) comes from `colour`; each row padded by 8 bytes.
struct TestPicture {
  // Owns the pixel storage that picture describes.
  std::vector<std::uint8_t> bytes;
  // Set at the end of make_picture from bytes together with width, height, stride and fourcc.
  PreviewPicture picture;
};

template <typename Colour>
TestPicture make_picture(std::int32_t width, std::int32_t height, std::uint32_t fourcc, Colour colour) {
  TestPicture made;
  // Eight bytes of padding per row make stride differ from width * 4, so code that mixes up the
  // two reads the wrong pixels; an 8-pixel-wide picture has a 40-byte stride.
  const std::int32_t stride = width * 4 + 8;
  made.bytes.assign(static_cast<std::size_t>(stride) * height, 0);
  // BGRA and BGRX store blue first, so red and blue trade places within each 4-byte pixel.
  const bool bgr = fourcc == lib::kFourccBgra || fourcc == lib::kFourccBgrx;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::array<std::uint8_t, 3> rgb = colour(x, y);
      std::uint8_t* pixel = made.bytes.data() + static_cast<std::size_t>(y) * stride + x * 4;
      pixel[bgr ? 2 : 0] = rgb[0];
      pixel[1] = rgb[1];
      pixel[bgr ? 0 : 2] = rgb[2];
      // The fourth byte gets the same non-zero value in every picture, so only the three colour
      // bytes differ between pictures.
      pixel[3] = 0x5a;
    }
  made.picture = {made.bytes, width, height, stride, fourcc};
  return made;
}

std::array<std::uint8_t, 3> gradient(std::int32_t x, std::int32_t y) {
  // The casts keep the low byte: at x = 40 red is 280 mod 256 = 24.
  return {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5), static_cast<std::uint8_t>(x + y)};
}

// Squares of four contrasts on a mid grey: edges of every strength.
std::array<std::uint8_t, 3> squares(std::int32_t x, std::int32_t y) {
  const int contrast[] = {6, 12, 24, 60};
  // Each 16 x 16 tile takes one contrast, stepping along diagonals: x = 20, y = 5 gives tile sum 1
  // and a step of 12.
  const int step = contrast[(x / 16 + y / 16) % 4];
  // Within a tile, 4 x 4 cells alternate between 128 and 128 + step, so an edge of that step lies
  // on every cell border.
  const auto v = static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) ? 128 + step : 128);
  return {v, v, v};
}

struct JpegInfo {
  int width = 0;
  int height = 0;
  // Stays -1 unless the header is read, so a failed decode cannot pass for 4:2:0.
  int subsampling = -1;
  bool baseline = false;
};

JpegInfo read_jpeg(std::span<const std::uint8_t> jpeg) {
  JpegInfo info;
  tjhandle handle = tjInitDecompress();
  int colourspace = 0;
  EXPECT_EQ(tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &info.width, &info.height, &info.subsampling,
                                &colourspace),
            0);
  tjDestroy(handle);
  // 0xFF 0xC0 is the baseline start-of-frame marker; entropy-coded data follows each 0xFF with
  // 0x00, so the pair appears only as a marker.
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) info.baseline = true;
  return info;
}

// main_picture_profile takes the peaking level as a shared atomic; this makes one holding a fixed
// value.
std::shared_ptr<std::atomic<std::uint8_t>> level(std::uint8_t value) {
  return std::make_shared<std::atomic<std::uint8_t>>(value);
}

// A 1920 x 1080 picture goes to 1280 x 720 as a main picture, to 384 x 216 as a thumbnail and to
// 960 x 540 as a grid thumbnail. One extra row (1081) still gives 216, and a 100 x 50 picture is
// not enlarged by any profile here.
TEST(PreviewEncoder, ScalesToTheProfilesSizesAsA420BaselineJpegBehindTheTag) {
  PreviewEncoder encoder("test-encode");
  const auto big = make_picture(1920, 1080, lib::kFourccRgba, gradient);
  const auto taller = make_picture(1920, 1081, lib::kFourccRgbx, gradient);
  const auto small = make_picture(100, 50, lib::kFourccBgra, gradient);
  auto grid = std::make_shared<std::atomic<bool>>(true);
  struct Case {
    const TestPicture& picture;
    EncodeProfile profile;
    int width, height;
  } cases[] = {
      {big, main_picture_profile(level(0)), 1280, 720},
      {big, thumbnail_profile(3, nullptr), 384, 216},
      {big, with_grid_values(thumbnail_profile(5, grid)), 960, 540},
      {taller, thumbnail_profile(0, nullptr), 384, 216},
      {small, thumbnail_profile(7, nullptr), 100, 50},
      {small, cut_thumbnail_profile(2, lib::Bandwidth::Highest), 100, 50},
  };
  for (const auto& c : cases) {
    auto message = encoder.encode_preview_frame(c.picture.picture, c.profile);
    ASSERT_TRUE(message) << c.width;
    // The first byte is the profile's tag; the JPEG starts at the second byte.
    EXPECT_EQ((*message)[0], c.profile.tag);
    const JpegInfo info = read_jpeg(std::span(*message).subspan(1));
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.subsampling, TJSAMP_420);
    EXPECT_TRUE(info.baseline);
  }
}

TEST(PreviewEncoder, RefusesPicturesItCannotRead) {
  PreviewEncoder encoder("test-encode");
  const EncodeProfile profile = thumbnail_profile(0, nullptr);
  const auto good = make_picture(8, 8, lib::kFourccRgba, gradient);
  // Each check changes one field of a valid 8 x 8 picture (stride 40, 320 bytes) and encodes the
  // result.
  auto with = [&](auto change) {
    PreviewPicture picture = good.picture;
    change(picture);
    return encoder.encode_preview_frame(picture, profile);
  };
  EXPECT_TRUE(with([](PreviewPicture&) {}));
  EXPECT_FALSE(with([](PreviewPicture& p) { p.fourcc = lib::kFourccUyvy; }));
  // Pictures one pixel wide or one pixel high are refused.
  EXPECT_FALSE(with([](PreviewPicture& p) { p.width = 1; }));
  EXPECT_FALSE(with([](PreviewPicture& p) { p.height = 1; }));
  EXPECT_FALSE(with([](PreviewPicture& p) { p.bytes = {}; }));
  // 31 bytes cannot hold a row of eight 4-byte pixels.
  EXPECT_FALSE(with([](PreviewPicture& p) { p.stride = 4 * 8 - 1; }));
  EXPECT_FALSE(with([](PreviewPicture& p) { p.stride = -40; }));
  // Rows that would run past the bytes.
  EXPECT_FALSE(with([](PreviewPicture& p) { p.bytes = p.bytes.first(p.bytes.size() - 9); }));
  // 312 bytes are 7 full rows of 40 plus the 32 pixel bytes of the last row, so the last row's
  // padding is not needed; 311 bytes cut into a pixel.
  EXPECT_TRUE(with([](PreviewPicture& p) { p.bytes = p.bytes.first(p.bytes.size() - 8); }));
}

// The three byte orders hold the same colours, so once each order is read the encoder gives
// byte-identical JPEGs.
TEST(PreviewEncoder, ReadsEitherByteOrderToTheSameJpeg) {
  PreviewEncoder encoder("test-encode");
  const EncodeProfile profile = main_picture_profile(level(3));
  const auto rgba = make_picture(640, 360, lib::kFourccRgba, squares);
  const auto bgra = make_picture(640, 360, lib::kFourccBgra, squares);
  const auto bgrx = make_picture(640, 360, lib::kFourccBgrx, squares);
  const auto expected = encoder.encode_preview_frame(rgba.picture, profile);
  ASSERT_TRUE(expected);
  EXPECT_EQ(encoder.encode_preview_frame(bgra.picture, profile), expected);
  EXPECT_EQ(encoder.encode_preview_frame(bgrx.picture, profile), expected);
}

TEST(PreviewEncoder, BoxFilterTakesTruncatedMeansOfEachBlock) {
  PreviewEncoder encoder("test-encode", 1);
  // 4 x 2 to 2 x 2 (max width 2 is raised to 2): each target pixel averages
  // two source pixels, rounding down.
  const std::uint8_t values[2][4] = {{10, 13, 200, 201}, {0, 1, 255, 255}};
  // Green is 255 - red, so each averaged pair checks truncation on two different sums.
  auto picture = make_picture(4, 2, lib::kFourccRgba, [&](std::int32_t x, std::int32_t y) {
    const std::uint8_t v = values[y][x];
    return std::array<std::uint8_t, 3>{v, static_cast<std::uint8_t>(255 - v), 7};
  });
  EncodeProfile profile = thumbnail_profile(0, nullptr);
  profile.max_width = 2;
  const auto rgb = encoder.scale_and_mark(picture.picture, profile);
  ASSERT_TRUE(rgb);
  // Top row: red (10 + 13) / 2 = 11 and green (245 + 242) / 2 = 243, then (200 + 201) / 2 = 200
  // and (55 + 54) / 2 = 54; the bottom row gives 0, 254 and 255, 0; blue stays 7.
  EXPECT_EQ(rgb->pixels, (std::vector<std::uint8_t>{11, 243, 7, 200, 54, 7, 0, 254, 7, 255, 0, 7}));

  // Five columns in two blocks: the first takes columns 0-1 and the second 2-4, so the larger
  // block comes last.
  EXPECT_EQ(block_map(5, 2).first, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(block_map(5, 2).end, (std::vector<std::uint32_t>{2, 5}));
  // Upscaling never happens here, but a block is at least one source column.
  EXPECT_EQ(block_map(2, 4).end, (std::vector<std::uint32_t>{1, 1, 2, 2}));
}

// Blocks of every shape the filter meets, against the mean taken plainly:
// over 257 rows, over 2^16 pixels, uneven blocks, and samples all 255.
TEST(PreviewEncoder, BoxFilterMatchesThePlainMeanForEveryBlockShape) {
  // Each case downscales a BGRX picture to target_width x target_height; saturated fills every
  // sample with 255 so the sums are at their largest.
  struct Case {
    std::int32_t width, height;
    std::uint32_t target_width, target_height;
    bool saturated;
  } cases[] = {
      {1920, 1081, 384, 216, false}, {1920, 1080, 1280, 720, false}, {7, 5, 4, 2, false},
      {3, 600, 2, 2, false},         {3, 514, 2, 2, true},          {600, 600, 2, 2, true},
      {600, 600, 2, 2, false},
  };
  for (const Case& c : cases) {
    const auto picture = make_picture(c.width, c.height, lib::kFourccBgrx, [&](std::int32_t x, std::int32_t y) {
      if (c.saturated) return std::array<std::uint8_t, 3>{255, 255, 255};
      // Hashes the coordinates into varied samples, so each block's mean depends on all of its
      // pixels.
      const auto mix = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u);
      return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(mix >> 8), static_cast<std::uint8_t>(mix >> 16),
                                         static_cast<std::uint8_t>(mix >> 24)};
    });
    // block_map gives both the blocks downscale_stripe averages and the ranges the plain mean
    // walks below.
    const BlockMap columns = block_map(static_cast<std::uint32_t>(c.width), c.target_width);
    const BlockMap rows = block_map(static_cast<std::uint32_t>(c.height), c.target_height);
    RgbPicture out{c.target_width, c.target_height, std::vector<std::uint8_t>(c.target_width * c.target_height * 3)};
    // The true argument goes with the blue-first BGRX order; the stripe covers every target row,
    // from 0 to target_height.
    downscale_stripe(picture.picture, true, columns, rows, out, 0, c.target_height);
    std::vector<std::uint8_t> expected;
    for (std::uint32_t y = 0; y < c.target_height; ++y)
      for (std::uint32_t x = 0; x < c.target_width; ++x)
        for (int channel = 0; channel < 3; ++channel) {
          std::uint64_t sum = 0, count = 0;
          for (std::uint32_t row = rows.first[y]; row < rows.end[y]; ++row)
            for (std::uint32_t column = columns.first[x]; column < columns.end[x]; ++column, ++count)
              sum += picture.bytes[row * static_cast<std::size_t>(picture.picture.stride) + column * 4 + 2 - channel];
          // Integer division truncates, matching the rounding down seen in the 4 x 2 test.
          expected.push_back(static_cast<std::uint8_t>(sum / count));
        }
    EXPECT_EQ(out.pixels, expected) << c.width << "x" << c.height << " to " << c.target_width << "x" << c.target_height;
  }
}

// Counts pixels in the exact colour (255, 32, 32) that the peaking test treats as painted.
std::size_t painted(const RgbPicture& rgb) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < rgb.pixels.size(); i += 3)
    if (rgb.pixels[i] == 255 && rgb.pixels[i + 1] == 32 && rgb.pixels[i + 2] == 32) ++count;
  return count;
}

// The picture holds edges of steps 6, 12, 24 and 60, so each lower threshold lets weaker edges be
// painted and the counts grow strictly with the level.
TEST(PreviewEncoder, HigherPeakingLevelsPaintMoreEdges) {
  PreviewEncoder encoder("test-encode");
  const auto picture = make_picture(256, 128, lib::kFourccRgba, squares);
  std::size_t counts[4];
  for (std::uint8_t value = 0; value < 4; ++value) {
    auto rgb = encoder.scale_and_mark(picture.picture, main_picture_profile(level(value)));
    ASSERT_TRUE(rgb);
    counts[value] = painted(*rgb);
  }
  EXPECT_EQ(counts[0], 0u);
  EXPECT_GT(counts[1], 0u);
  EXPECT_GT(counts[2], counts[1]);
  EXPECT_GT(counts[3], counts[2]);
  // Without a peaking level (thumbnails) nothing is painted either.
  EXPECT_EQ(painted(*encoder.scale_and_mark(picture.picture, thumbnail_profile(0, nullptr))), 0u);
  // Levels above 3 count as 3.
  EXPECT_EQ(painted(*encoder.scale_and_mark(picture.picture, main_picture_profile(level(9)))), counts[3]);
}

TEST(PreviewEncoder, TinyTargetsSkipPeaking) {
  PreviewEncoder encoder("test-encode");
  const auto picture = make_picture(3, 3, lib::kFourccRgba, [](std::int32_t x, std::int32_t y) {
    const std::uint8_t v = (x == 1 && y == 1) ? 255 : 0;
    return std::array<std::uint8_t, 3>{v, v, v};
  });
  // A 3 x 3 picture scales to 2 x 2; its bright centre gives strong edges, yet nothing is painted
  // even at level 3.
  auto rgb = encoder.scale_and_mark(picture.picture, main_picture_profile(level(3)));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->width, 2u);
  EXPECT_EQ(rgb->height, 2u);
  EXPECT_EQ(painted(*rgb), 0u);
}

// edge_mark_stripe takes the lumas, width, height, threshold, output marks, first row and end row.
TEST(EdgeMarks, DarkPixelsAndTheBorderAreNeverMarkedAndMarksComeFromTheUnpaintedPicture) {
  // 4 x 4 lumas: the inner 2 x 2 are the candidates.
  const std::uint32_t w = 4, h = 4;
  std::vector<std::uint8_t> luma = {255, 255, 255, 255,  //
                                    255, 23,  24,  255,  //
                                    0,   0,   200, 0,    //
                                    0,   0,   0,   255};
  std::vector<std::uint8_t> marks(w * h);
  edge_mark_stripe(luma, w, h, 22, marks, 0, h);
  // Only the right-hand candidates, lumas 24 and 200, are marked; 23 beside them and the 0 below
  // are not, and the border stays unmarked.
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{0, 0, 0, 0,  //
                                              0, 0, 1, 0,  //
                                              0, 0, 1, 0,  //
                                              0, 0, 0, 0}));
  // Bands mark only their own rows.
  std::vector<std::uint8_t> band(w * h);
  // Rows 2 up to 3: the row 1 mark that the full run made stays 0 here, while row 2's mark
  // appears.
  edge_mark_stripe(luma, w, h, 22, band, 2, 3);
  EXPECT_EQ(band[1 * w + 2], 0);
  EXPECT_EQ(band[2 * w + 2], 1);
  // Higher levels give lower thresholds, so weaker edges qualify, as the counts in the peaking
  // test show.
  EXPECT_EQ(peaking_threshold(1), 56);
  EXPECT_EQ(peaking_threshold(2), 36);
  EXPECT_EQ(peaking_threshold(3), 22);
}

// The 1080-line picture is worked in bands, and an encoder built with 1 must give the same bytes
// as one built with 8.
TEST(PreviewEncoder, EncodesWithFewerWorkersThanBands) {
  const auto picture = make_picture(1920, 1080, lib::kFourccRgba, squares);
  const EncodeProfile profile = main_picture_profile(level(2));
  PreviewEncoder one("test-one", 1);
  PreviewEncoder eight("test-eight", 8);
  EXPECT_EQ(one.encode_preview_frame(picture.picture, profile), eight.encode_preview_frame(picture.picture, profile));
}

}  // namespace
}  // namespace tavrin::ndi
