// The names downloaded clips are saved under.
#include "camera/clip_file_name.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

namespace tavrin::camera {
namespace {

class ClipFileName : public ::testing::Test {
 protected:
  // The reservation is a temporary, so it is destroyed at the end of the line and its name is free
  // again for the next call.
  std::string name(std::string_view card_path, bool preview, std::optional<std::string> wanted = std::nullopt) {
    return ClipFileReservation(dir_.path(), card_path, preview, wanted).path().filename().string();
  }
  test::TempDir dir_;
};

// A wanted name is trimmed of spaces and dots at both ends, and slashes, backslashes, colons and
// control characters such as tab, DEL and U+0085 become hyphens, while *?<>|" stay. It then takes
// the card file's extension. When it is absent or trims to nothing, the card name is kept, with
// _720p before any extension for a preview.
TEST_F(ClipFileName, TheWantedNameIsCleanedOrTheCardNameKept) {
  const std::string long_name = std::string(119, 'x') + " ." + std::string(9, 'y');
  // Three bytes each: 120 of them pass the 255 bytes of a Linux file name.
  const auto wide = [](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += "\xE8\xAA\x9E";
    return text;
  };
  // The name is also cut to 120 characters: 121 e and é leave 120 e, and 119 e, é and x keep the
  // é. long_name is cut just after its space, which trimming then drops.
  const struct {
    std::string card_path;
    bool preview;
    std::optional<std::string> wanted;
    std::string expected;
  } cases[] = {
      {"100MEDIA/VID_0001.MP4", false, std::nullopt, "VID_0001.MP4"},
      {"100MEDIA/VID_0001.MP4", true, std::nullopt, "VID_0001_720p.MP4"},
      {"100MEDIA/VID_0001.MP4", true, "2024-05-01 10.22.33 CAM 1 720p", "2024-05-01 10.22.33 CAM 1 720p.MP4"},
      {"100MEDIA/VID_0001.MP4", false, " ..My:Clip/1.. ", "My-Clip-1.MP4"},
      {"100MEDIA/VID_0001.MP4", false, "a\\b\tc\x7F" "d\xC2\x85" "e*?<>|\"", "a-b-c-d-e*?<>|\".MP4"},
      {"100MEDIA/VID_0001.MP4", true, " . .. ", "VID_0001_720p.MP4"},
      {"100MEDIA/VID_0001.MP4", false, "", "VID_0001.MP4"},
      {"100MEDIA/VID_0001.MP4", false, long_name, std::string(119, 'x') + ".MP4"},
      {"100MEDIA/\xC3\xA9t\xC3\xA9.MP4", false, std::string(121, 'e') + "\xC3\xA9", std::string(120, 'e') + ".MP4"},
      {"100MEDIA/VID_0001.MP4", false, std::string(119, 'e') + "\xC3\xA9x", std::string(119, 'e') + "\xC3\xA9.MP4"},
      // Cut between characters within 235 bytes (room for " 4294967295",
      // ".MP4" and ".part"), then trimmed again.
      {"100MEDIA/VID_0001.MP4", false, wide(120), wide(78) + ".MP4"},
      {"100MEDIA/VID_0001.MP4", false, wide(77) + " ." + wide(2), wide(77) + ".MP4"},
      {"100MEDIA/CLIP", true, std::nullopt, "CLIP_720p"},
      {"100MEDIA/.MP4", false, std::nullopt, ".MP4"},
      {"100MEDIA/A.B.MP4", false, std::nullopt, "A.B.MP4"},
  };
  for (const auto& c : cases) EXPECT_EQ(name(c.card_path, c.preview, c.wanted), c.expected) << c.card_path;
}

// Numbers start at 2, after a space before the extension. A dangling symlink still holds its name,
// so VID_0001 4 is the first free one.
TEST_F(ClipFileName, ATakenNameMovesToTheNextFreeNumber) {
  test::write_text_file(dir_.path() / "VID_0001.MP4", "");
  test::write_text_file(dir_.path() / "VID_0001 2.MP4", "");
  std::filesystem::create_symlink(dir_.path() / "gone", dir_.path() / "VID_0001 3.MP4");
  EXPECT_EQ(name("100MEDIA/VID_0001.MP4", false), "VID_0001 4.MP4");
  // A name held by a running download is taken too, until it is let go.
  std::optional<ClipFileReservation> held(std::in_place, dir_.path(), "100MEDIA/VID_0002.MP4", false, std::nullopt);
  EXPECT_EQ(held->path().filename(), "VID_0002.MP4");
  EXPECT_EQ(name("100MEDIA/VID_0002.MP4", false), "VID_0002 2.MP4");
  // Destroying the reservation frees its name.
  held.reset();
  EXPECT_EQ(name("100MEDIA/VID_0002.MP4", false), "VID_0002.MP4");
}

}  // namespace
}  // namespace tavrin::camera
