// How the answer to a card format or clip delete is judged.
#include "camera/album_changes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

// A reply is refused for a status of 404 or 500, or for a body code that is an integer other than
// 200. Status 204 passes, and a code given as a string, as 200.0 or 1e2, or past
// 9223372036854775807 counts as no code at all. The reason in parentheses is the detail when it is
// a string and otherwise reads no reason given, so detail 7 gives none.
TEST(CameraReply, OnlyAnIntegerCodeOtherThan200Refuses) {
  const struct {
    unsigned status;
    std::string body;
    core::Result<void> expected;
  } cases[] = {
      {200, R"({"code":200})", {}},
      {200, R"({"detail":"fine"})", {}},
      {200, "null", {}},
      {204, R"({"code":"200"})", {}},
      {200, R"({"code":200.0})", {}},
      {200, R"({"code":1e2})", {}},
      {200, R"({"code":9223372036854775808,"detail":"big"})", {}},
      {200, R"({"code":500,"detail":"busy"})", core::fail("The camera would not delete the clips (busy).")},
      {200, R"({"code":-200})", core::fail("The camera would not delete the clips (no reason given).")},
      {200, R"({"code":9223372036854775807,"detail":7})", core::fail("The camera would not delete the clips (no reason given).")},
      {500, "null", core::fail("The camera would not delete the clips (no reason given).")},
      {404, R"({"code":200,"detail":"gone"})", core::fail("The camera would not delete the clips (gone).")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_camera_reply(c.status, nlohmann::json::parse(c.body), "delete the clips"), c.expected)
        << c.status << " " << c.body;
  }
}

}  // namespace
}  // namespace tavrin::camera
