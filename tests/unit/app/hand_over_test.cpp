/*
 * Checks the message one launch of the program hands to another: a working folder plus the
 * argument list, encoded to text and decoded back under a size limit. It also checks how a
 * relative show path is resolved against the sender's folder, and which argument is chosen as the
 * show to open.
 */
#include "app/hand_over.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::app {
namespace {

TEST(HandOver, TextsWithSeparatorsQuotesAndNonAsciiComeBackUnchanged) {
  // Pipes, quotes, a newline, non-ASCII text and an empty argument must all survive the round trip
  // unchanged.
  const HandOver message{"/home/op/shows|old", {"/opt/tavrin", "a|b.qx", "say \"hi\"\n", "Gig \u00e9t\u00e9.qx", ""}};
  const auto decoded = decode_hand_over(encode_hand_over(message));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, message);
}

TEST(HandOver, RefusesWhatIsNotAHandOver) {
  // These texts are empty, have the wrong shape, lack a member, hold a member of the wrong type or
  // are cut short; each must be refused.
  for (const std::string text : {"", "[]", "{\"workingFolder\":\"/\"}", "{\"arguments\":[]}",
                                 "{\"workingFolder\":1,\"arguments\":[]}",
                                 "{\"workingFolder\":\"/\",\"arguments\":\"a.qx\"}",
                                 "{\"workingFolder\":\"/\",\"arguments\":[\"a\",2]}", "{\"workingFolder\":\"/\""})
    EXPECT_FALSE(decode_hand_over(text)) << text;
}

TEST(HandOver, RefusesAMessageOverTheLimit) {
  // One argument of kHandOverLimit characters pushes the encoded text over the limit, while one 64
  // characters shorter still fits with the folder and the JSON around it.
  const HandOver big{"/", {"prog", std::string(kHandOverLimit, 'x')}};
  EXPECT_FALSE(decode_hand_over(encode_hand_over(big)));
  const HandOver fits{"/", {"prog", std::string(kHandOverLimit - 64, 'x')}};
  EXPECT_TRUE(decode_hand_over(encode_hand_over(fits)));
}

TEST(HandOver, RelativePathsResolveAgainstTheSendersFolder) {
  struct Case {
    const char* path;
    const char* folder;
    const char* resolved;
  };
  for (const Case& c : {
           // A slash is inserted only when the folder lacks a trailing separator. A ".." part is
           // kept as written, and absolute, drive and UNC paths ignore the folder. An empty folder
           // returns the path unchanged.
           Case{"show.qx", "/home/op/shows", "/home/op/shows/show.qx"},
           Case{"sub/show.qx", "/home/op/", "/home/op/sub/show.qx"},
           Case{"../show.qx", "/home/op/shows", "/home/op/shows/../show.qx"},
           Case{"Gig.qx", "D:\\shows\\", "D:\\shows\\Gig.qx"},
           Case{"/srv/show.qx", "/home/op", "/srv/show.qx"},
           Case{"D:\\shows\\Gig.QX", "/home/op", "D:\\shows\\Gig.QX"},
           Case{"\\\\server\\share\\Gig.qx", "C:\\", "\\\\server\\share\\Gig.qx"},
           Case{"show.qx", "", "show.qx"},
       })
    EXPECT_EQ(resolve_against(c.path, c.folder), c.resolved) << c.path << " in " << c.folder;
}

TEST(HandOver, OpensTheFirstShowArgumentResolved) {
  // The first element is the program path and is skipped; notes.txt is passed over, a.qx is
  // resolved against the folder, and b.qx is ignored.
  EXPECT_EQ(show_to_open({"/home/op", {"/opt/tavrin", "notes.txt", "a.qx", "b.qx"}}), "/home/op/a.qx");
  // A trailing backslash still names a show, and a drive path is returned as it is.
  EXPECT_EQ(show_to_open({"/home/op", {"/opt/tavrin", "C:\\shows\\Gig.qx\\"}}), "C:\\shows\\Gig.qx\\");
  EXPECT_EQ(show_to_open({"/home/op", {"/opt/tavrin.qx"}}), std::nullopt);
  // Only a real .qx extension counts: a bare .qx, show.qxx and showqx are not shows.
  EXPECT_EQ(show_to_open({"/home/op", {"/opt/tavrin", ".qx", "show.qxx", "showqx"}}), std::nullopt);
}

}  // namespace
}  // namespace tavrin::app
