#include "context/window_permissions.hpp"

#include <gtest/gtest.h>

namespace tavrin::context {
namespace {

constexpr std::string_view app = "tavrin://app";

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

TEST(WindowPermissions, CommandsPassFromAnyWindowButOnlyFromTheApplicationOrigin) {
  EXPECT_TRUE(check_command("get_desk", {"main", app}));
  // So does the address of the socket that carries them.
  EXPECT_TRUE(check_shell_operation(page_socket_operation, {"unlisted", app}));
  EXPECT_TRUE(check_command("get_desk", {"unlisted", app}));
  auto refused = check_command("get_desk", {"main", "https://example.com"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Command get_desk not allowed from https://example.com");
}

TEST(WindowPermissions, LinkScope) {
  for (std::string_view ok : {"http://192.0.2.1/", "https://example.com/x?y", "mailto:a@b.c", "tel:+3312",
                              "HTTPS://example.com/"})
    EXPECT_TRUE(check_link(ok)) << ok;
  for (std::string_view refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "http:relative", "",
                                   "tavrin://app/index.html", " https://example.com"}) {
    auto result = check_link(refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_NE(result.error().find(std::string(refused)), std::string::npos) << result.error();
  }
}

}  // namespace
}  // namespace tavrin::context
