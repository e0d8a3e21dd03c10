// The card's settings, counts and clip list read from a stand-in Tail 2.
#include "camera/album_listing.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;
using test::Tail2Camera;

using test::kSettingInfo;
const std::string kAlbumInfo = "/camera/album/info";

class AlbumListing : public ::testing::Test {
 protected:
  core::Result<AlbumInfo> info(net::Duration timeout = kAlbumRequestTimeout) {
    // Spaces are added around the host, so every read here also checks that they are tolerated.
    return test::run_async(runtime_.executor(), read_album_info(" " + camera_.host() + " ", timeout));
  }
  core::Result<std::vector<ClipEntry>> list(std::uint32_t offset, std::uint32_t count) {
    return test::run_async(runtime_.executor(), list_album_clips(camera_.host(), offset, count));
  }
  // The argument is raw JSON, so an object, a string or any other value can be tried as the card.
  void card(std::string sdcard) { camera_.answer("GET", kSettingInfo, {.body = R"({"sdcard":)" + sdcard + "}"}); }

  Tail2Camera camera_;
  core::Runtime runtime_{2};
};

TEST_F(AlbumListing, ThePresentCardIsMeasuredAndCounted) {
  card(R"({"status":1,"total":62521344,"available":1000,"avail_time":5400})");
  camera_.answer("GET", kAlbumInfo, {.body = R"({"video_cnt":12,"picture_cnt":4294967299})"});
  auto read = info();
  ASSERT_TRUE(read) << read.error();
  // Total and available sizes are multiplied by 1024: 62521344 * 1024 = 64021856256 and 1000 *
  // 1024 = 1024000. The picture count 4294967299 is 2^32 + 3 and reads as 3.
  EXPECT_EQ(to_json(*read).dump(),
            R"({"present":true,"clipCount":12,"pictureCount":3,"totalBytes":64021856256,"freeBytes":1024000,)"
            R"("secondsLeft":5400})");
}

TEST_F(AlbumListing, AnAbsentCardIsNotCounted) {
  // Only status 1 with a nonzero total counts as present, and 1.0 does not. A total still gives
  // bytes when no card is present (5 * 1024 = 5120). A card that is not an object gives 0.
  const struct {
    std::string sdcard;
    std::uint64_t total_bytes;
  } cases[] = {
      {R"({"status":1,"total":0})", 0},
      {R"({"status":1.0,"total":5})", 5120},
      {R"({"status":0,"total":5})", 5120},
      {R"({"status":-1,"total":5})", 5120},
      {R"("none")", 0},
  };
  for (const auto& c : cases) {
    card(c.sdcard);
    auto read = info();
    ASSERT_TRUE(read) << read.error();
    EXPECT_FALSE(read->present) << c.sdcard;
    EXPECT_EQ(read->totalBytes, c.total_bytes) << c.sdcard;
    EXPECT_EQ(read->clipCount + read->pictureCount, 0u) << c.sdcard;
  }
  // The album counts are never requested when no card is present.
  EXPECT_EQ(camera_.count("GET", kAlbumInfo), 0u);
}

TEST_F(AlbumListing, AbsurdCardSizesSaturate) {
  // Both sizes overflow when multiplied by 1024 (2^54 * 1024 = 2^64), so they stop at the largest
  // value instead of wrapping.
  card(R"({"status":1,"total":18446744073709551615,"available":18014398509481984})");
  camera_.answer("GET", kAlbumInfo, {.body = "{}"});
  auto read = info();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->totalBytes, UINT64_MAX);
  EXPECT_EQ(read->freeBytes, UINT64_MAX);
}

TEST_F(AlbumListing, FailuresNameWhatWentWrong) {
  card(R"({"status":1,"total":64})");
  camera_.answer("GET", kAlbumInfo, {.status = 404});
  EXPECT_EQ(info(), core::fail("The camera refused the request (HTTP 404 Not Found)."));
  camera_.answer("GET", kAlbumInfo, {.status = 599});
  EXPECT_EQ(info(), core::fail("The camera refused the request (HTTP 599 <unknown status code>)."));
  camera_.answer("GET", kAlbumInfo, {.body = "{\"video_cnt\":"});
  EXPECT_TRUE(info().error().starts_with("The camera's answer made no sense (")) << info().error();
  camera_.answer("GET", kAlbumInfo, {.body = "{}", .short_body = true});
  EXPECT_TRUE(info().error().starts_with("The camera's answer made no sense (")) << info().error();
  // The settings request fails first, so the album info is not requested again and its count stays
  // at the four requests above.
  camera_.answer("GET", kSettingInfo, {.silent = true});
  const auto silent = info(300ms);
  EXPECT_TRUE(silent.error().starts_with("The camera did not answer (")) << silent.error();
  EXPECT_EQ(camera_.count("GET", kAlbumInfo), 4u);
}

TEST_F(AlbumListing, TheListKeepsOnlyClipsInTheCamerasOrder) {
  // Asking for 500 clips from offset 30 sends count=200. Paths with a second directory, a parent
  // step, a leading slash, a space or a backslash are dropped, and the order the camera gave is
  // kept.
  camera_.answer("GET", "/camera/album/filelist?offset=30&count=200&seek=newest&filter=video",
                 {.body = R"({"filelist":[{"path":"100MEDIA/VID_0002.MP4","size":9},{"path":"a/b/c.MP4"},
                   {"path":"../x.MP4"},{"path":"/x.MP4"},{"path":"DIR/ x.MP4"},{"path":"DIR\\x.MP4"},
                   {"path":"100MEDIA/VID_0001.MP4","size":8}]})"});
  auto clips = list(30, 500);
  ASSERT_TRUE(clips) << clips.error();
  ASSERT_EQ(clips->size(), 2u);
  EXPECT_EQ((*clips)[0].path, "100MEDIA/VID_0002.MP4");
  EXPECT_EQ((*clips)[1].size, 8u);
  for (const char* body : {R"({})", R"({"filelist":{"path":"A/B.MP4"}})", R"([])"}) {
    // A count of 0 goes out as count=1. A missing list, a list that is not an array, or a body
    // that is not an object each give no clips and no error.
    camera_.answer("GET", "/camera/album/filelist?offset=0&count=1&seek=newest&filter=video", {.body = body});
    clips = list(0, 0);
    ASSERT_TRUE(clips) << clips.error();
    EXPECT_TRUE(clips->empty()) << body;
  }
}

}  // namespace
}  // namespace tavrin::camera
