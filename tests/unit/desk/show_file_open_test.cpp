/*
 * Checks read_show_file, which turns a path into a ShowFile or a message meant for the user.
 * Filesystem and text-encoding failures begin with "Could not open the show". Parse failures and
 * oversize files begin with "That file is not a Tavrin show". A format number above the known ones
 * gets its own update message. The fixture writes each case to a new numbered file in a temporary
 * directory.
 */
#include "desk/show_file_open.hpp"

#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::desk {
namespace {

using ::testing::StartsWith;

// Builds a minimal show with the given format number. extra is spliced in before the closing
// brace, so it must begin with a comma.
std::string show_text(std::uint32_t version, const std::string& extra = "") {
  return R"({"version":)" + std::to_string(version) +
         R"(,"savedAt":"","appVersion":"","channels":[],"tally":{"kind":"none","host":"","port":1},"viewMode":"four")" +
         extra + "}";
}

class ReadShowFile : public ::testing::Test {
 protected:
  std::filesystem::path file(const std::string& text) {
    // The counter gives each call its own file name, so cases within one test do not overwrite
    // each other.
    const auto path = dir_.path() / ("show" + std::to_string(++count_) + ".qx");
    test::write_text_file(path, text);
    return path;
  }

  test::TempDir dir_;
  int count_ = 0;
};

TEST_F(ReadShowFile, MessagesForEachWayAFileFails) {
  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  const std::string newer = "This show was saved by a newer version of Tavrin (format 2). Update Tavrin to open it.";
  // A top-level array is read as positional fields and fails on its length, 0 against 10.
  // Appending the whole size limit on top of the text pushes the file past the limit.
  const Case cases[] = {
      {dir_.path() / "missing.qx", "Could not open the show: No such file or directory"},
      {dir_.path(), "Could not open the show: Is a directory"},
      {file("{\"version\":\"caf\xE9\"}"), "Could not open the show: the file is not valid UTF-8 text"},
      {file(show_text(1) + "x"), "That file is not a Tavrin show: trailing characters at line 1 column "},
      {file("[]"), "That file is not a Tavrin show: invalid length 0, expected struct ShowFile with 10 elements"},
      {file(show_text(2)), newer},
      {file(show_text(2, R"(,"newThing":{"a":[1,2]})")), newer},
      // The format is checked only on a file that reads as a show.
      {file(R"({"version":2,"savedAt":"","appVersion":"","channels":[],"tally":{"kind":"radio","host":"","port":1},)"
            R"("viewMode":"four"})"),
       "That file is not a Tavrin show: unknown variant `radio`"},
      {file(show_text(1) + std::string(kShowFileSizeLimit, ' ')),
       "That file is not a Tavrin show: the file is larger than 16 MiB"},
  };
  for (const auto& c : cases) {
    auto show = read_show_file(c.path);
    ASSERT_FALSE(show) << c.path;
    EXPECT_THAT(show.error(), StartsWith(c.message)) << c.path;
  }
}

TEST_F(ReadShowFile, ReadsShowsOfKnownFormatsUpToTheSizeLimit) {
  const std::string bom = "\xEF\xBB\xBF";
  // kBom twice before the text is skipped, and format 0 reads.
  EXPECT_EQ(read_show_file(file(bom + bom + show_text(0)))->version, 0u);
  const std::string text = show_text(1);
  // Padding to exactly kShowFileSizeLimit bytes still reads, so a file of the limit's size is
  // accepted.
  auto largest = read_show_file(file(text + std::string(kShowFileSizeLimit - text.size(), '\n')));
  ASSERT_TRUE(largest) << largest.error();
  EXPECT_EQ(largest->version, 1u);
}

}  // namespace
}  // namespace tavrin::desk
