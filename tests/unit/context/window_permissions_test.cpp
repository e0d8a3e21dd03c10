/*
 * Checks the rules that decide which window and page origin may reach the shell's operations and
 * the app's commands, and which links may be opened. Windows are matched by label patterns.
 * Origins are matched against the app's own origin, and against the development server's origin
 * only when the page source says it came from there. choose_page_source turns the command line and
 * the build type into that page source plus a log line. Refusals carry a message naming what was
 * refused, and the tests compare those messages exactly.
 */
#include "context/window_permissions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::context {
namespace {

constexpr std::string_view app = "tavrin://app";

// A '*' matches any run of characters, the empty run too, and the pattern must cover the whole
// label from start to end.
TEST(WindowPermissions, LabelPatterns) {
  struct Case {
    std::string_view pattern, label;
    bool matches;
  } cases[] = {
      {"main", "main", true},       {"main", "main2", false},     {"clips*", "clips7", true},
      {"clips*", "clips", true},    {"clips*", "clip", false},    {"clips*", "xclips7", false},
      {"a*c*e", "abcde", true},     {"a*c*e", "abde", false},     {"*", "", true},
  };
  for (auto& c : cases) EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " " << c.label;
}

// main, recording and any clips label may call every operation the shell lists, from the app
// origin.
TEST(WindowPermissions, GrantedWindowsMayCallEveryShellOperation) {
  for (std::string_view label : {"main", "recording", "clips7", "clips0"})
    for (std::string_view op : shell_operations)
      EXPECT_TRUE(check_shell_operation(op, {label, app})) << label << " " << op;
}

TEST(WindowPermissions, RefusalsNameTheOperation) {
  struct Case {
    std::string_view op, label, origin, text;
  } cases[] = {
      {"window:set_fullscreen", "other", app, "window:set_fullscreen not allowed on window other"},
      {"window:close", "main", app, "window:close not allowed: the shell offers no such operation"},
      {"window:minimize", "clips3", app, "window:minimize not allowed: the shell offers no such operation"},
      {"app:version", "main", "http://192.0.2.1", "app:version not allowed from http://192.0.2.1"},
      {"socket:address", "main", "http://192.0.2.1", "socket:address not allowed from http://192.0.2.1"},
  };
  for (auto& c : cases) {
    auto result = check_shell_operation(c.op, {c.label, c.origin});
    ASSERT_FALSE(result) << c.op;
    EXPECT_EQ(result.error(), c.text);
  }
}

// Commands are checked by origin only; any window label passes.
TEST(WindowPermissions, CommandsPassFromAnyWindowButOnlyFromTheApplicationOrigin) {
  EXPECT_TRUE(check_command("get_desk", {"main", app}));
  // So does the address of the socket that carries them.
  EXPECT_TRUE(check_shell_operation(page_socket_operation, {"unlisted", app}));
  EXPECT_TRUE(check_command("get_desk", {"unlisted", app}));
  auto refused = check_command("get_desk", {"main", "https://example.com"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Command get_desk not allowed from https://example.com");
}

// The dev server's origin counts as the app's only with a dev page source, and only on its exact
// port; the app origin still passes in development.
TEST(WindowPermissions, TheDevelopmentServersPagesAreTheApplicationsOnlyWhileThePageComesFromThere) {
  const PageSource packaged;
  const PageSource dev{.dev_server = true};
  const Caller from_dev{"main", dev_server_origin};
  EXPECT_TRUE(check_command("get_desk", from_dev, dev));
  EXPECT_TRUE(check_shell_operation("app:version", from_dev, dev));
  EXPECT_TRUE(check_command("get_desk", {"main", app}, dev));
  // With the packaged page, the same caller from the dev server is refused like any foreign
  // origin.
  EXPECT_EQ(check_command("get_desk", from_dev, packaged).error(),
            "Command get_desk not allowed from http://127.0.0.1:1420");
  EXPECT_FALSE(check_shell_operation("app:version", from_dev, packaged));
  EXPECT_FALSE(check_command("get_desk", {"main", "http://127.0.0.1:1421"}, dev));
}

// The first argument is the program's path and is never read as a switch, so a lone "--dev-server"
// there changes nothing.
TEST(PageSource, OnlyADevelopmentBuildFollowsTheSwitch) {
  using Args = std::vector<std::string>;
  struct Case {
    Args arguments;
    bool development_build;
    std::string_view origin, log_line;
  } cases[] = {
      {{"tavrin"}, true, "tavrin://app", ""},
      {{"tavrin", "show.qx"}, false, "tavrin://app", ""},
      {{"tavrin", "--dev-server"}, true, "http://127.0.0.1:1420",
       "loading the page from the development server at http://127.0.0.1:1420"},
      {{"tavrin", "show.qx", "--dev-server"}, false, "tavrin://app",
       "--dev-server ignored: a release build loads only its own page"},
      // The program's own path is not a switch.
      {{"--dev-server"}, true, "tavrin://app", ""},
      {{}, true, "tavrin://app", ""},
  };
  for (const auto& c : cases) {
    const auto choice = choose_page_source(c.arguments, c.development_build);
    EXPECT_EQ(choice.source.origin(), c.origin) << c.arguments.size();
    EXPECT_EQ(choice.log_line, c.log_line) << c.arguments.size();
  }
}

// Only http, https, mailto and tel links pass, and the scheme is matched without regard to case.
TEST(WindowPermissions, LinkScope) {
  for (std::string_view ok : {"http://192.0.2.1/", "https://example.com/x?y", "mailto:a@b.c", "tel:+3312",
                              "HTTPS://example.com/"})
    EXPECT_TRUE(check_link(ok)) << ok;
  // "http:" without "//", the app's own scheme, an empty link and a link with a leading space are
  // all refused.
  for (std::string_view refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "http:relative", "",
                                   "tavrin://app/index.html", " https://example.com"}) {
    auto result = check_link(refused);
    ASSERT_FALSE(result) << refused;
    // Each refusal message quotes the refused link itself.
    EXPECT_NE(result.error().find(std::string(refused)), std::string::npos) << result.error();
  }
}

}  // namespace
}  // namespace tavrin::context
