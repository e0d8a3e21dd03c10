// Which card paths are clips, how the camera's file-list entries are read and
// how many clips a listing asks for.
#include "camera/album_listing.hpp"
#include "camera/clip_path.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

TEST(ClipPath, OnlyAFolderAndAFileOfPlainCharactersAreClips) {
  // A part of 64 characters is allowed and one of 65 is not, for both the folder and the file
  // name.
  const std::string part64(64, 'A');
  const std::string part65(65, 'A');
  // A clip is exactly one folder and one file name joined by one slash. A lone file, deeper paths,
  // "." or ".." parts, a leading or trailing slash, blanks, backslashes, non-ASCII bytes, percent
  // signs and question marks are all refused.
  const struct {
    std::string path;
    bool clip;
  } cases[] = {
      {"100MEDIA/VID_0001.MP4", true},
      {"a-b/c_d.e", true},
      {part64 + "/" + part64, true},
      {part65 + "/x.MP4", false},
      {"DIR/" + part65, false},
      {"", false},
      {"VID_0001.MP4", false},
      {"a/b/c.MP4", false},
      {"../x.MP4", false},
      {"./x.MP4", false},
      {"DIR/..", false},
      {"/x.MP4", false},
      {"DIR/", false},
      {"DIR/ x.MP4", false},
      {"DIR\\x.MP4", false},
      {"DIR/x.MP4\\", false},
      {"DIR/x\xC3\xA9.MP4", false},
      {"DIR/x%2F.MP4", false},
      {"DIR/x?.MP4", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_clip_path(c.path), c.clip) << c.path;
}

TEST(ClipEntry, NumbersCountOnlyAsNonNegativeIntegers) {
  // Negative, fractional and string numbers read as 0, ctime becomes started, and the unknown
  // extra key is dropped; a width of 4294967297, one more than 2 to the 32nd, comes out as 1, its
  // low 32 bits.
  const auto entry = read_clip_entry(nlohmann::json::parse(R"({
      "path":"100MEDIA/VID_0001.MP4","duration":-5,"ctime":1714558953,"size":12.5,"lrv_size":"7",
      "width":4294967297,"height":1080,"framerate":30,"extra":true})"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(to_json(*entry).dump(),
            R"({"path":"100MEDIA/VID_0001.MP4","durationMs":0,"started":1714558953,"size":0,"previewSize":0,)"
            R"("width":1,"height":1080,"framerate":30,"codec":""})");
  // A codec that is present is kept; an absent one is written as an empty string.
  EXPECT_EQ(read_clip_entry(nlohmann::json::parse(R"({"path":"A/B.MP4","codec":"h265","duration":12.0})"))->codec,
            "h265");
  // A duration of 12.0 is not an integer, so durationMs stays 0.
  EXPECT_EQ(read_clip_entry(nlohmann::json::parse(R"({"path":"A/B.MP4","duration":12.0})"))->durationMs, 0u);
}

TEST(ClipEntry, ElementsWithoutAClipPathAreSkipped) {
  // A bare string, an object without a path, a null or numeric path, a path that is not a clip
  // path, and an array are all skipped.
  for (const char* element : {R"("A/B.MP4")", R"({})", R"({"path":null})", R"({"path":7})", R"({"path":"../B.MP4"})",
                              R"([{"path":"A/B.MP4"}])"}) {
    EXPECT_FALSE(read_clip_entry(nlohmann::json::parse(element))) << element;
  }
}

TEST(ClipList, TheCountIsClampedAndTheOffsetPassedOn) {
  // A count of 0 is raised to 1 and 500 is lowered to 200, while the large offset is written
  // unchanged.
  EXPECT_EQ(album_list_path(0, 0), "/camera/album/filelist?offset=0&count=1&seek=newest&filter=video");
  EXPECT_EQ(album_list_path(4000000000u, 500), "/camera/album/filelist?offset=4000000000&count=200&seek=newest&filter=video");
  EXPECT_EQ(album_list_path(30, 30), "/camera/album/filelist?offset=30&count=30&seek=newest&filter=video");
}

}  // namespace
}  // namespace tavrin::camera
