#include <gtest/gtest.h>

#include "core/runtime.hpp"

#include "peers/aw_camera.hpp"
#include "support/run_async.hpp"
#include "transport/aw/aw_command.hpp"

namespace tavrin::transport {
namespace {

using namespace std::chrono_literals;
using test::AwCamera;

class AwCommandTest : public ::testing::Test {
 protected:
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    // The test thread waits here until the task ends on the runtime's executor, so each helper
    // hands back a plain Result.
    return test::run_async(runtime_.executor(), std::move(task));
  }

  core::Result<std::string> ptz(const AwTarget& target, std::string command) {
    return run(aw_ptz_command(target, std::move(command)));
  }

  core::Result<std::string> cam(const AwTarget& target, std::string command) {
    return run(aw_camera_command(target, std::move(command)));
  }

 private:
  core::Runtime runtime_;
};

TEST_F(AwCommandTest, SendsEachFamilyThroughItsProgram) {
  AwCamera camera;
  // The answer is keyed on "%23O" while the test sends "O": the aw_ptz command goes out with a '#'
  // prefix, URL-encoded, and the padded, quoted body comes back as p1.
  camera.answer("aw_ptz", "%23O", {.body = "  \"p1\"\n"});
  camera.answer("aw_cam", "QSH", {.body = "OSH:0A"});
  // The spaces around the host are trimmed, since the requests still reach the camera.
  AwTarget target(" " + camera.host() + " ", camera.port());
  EXPECT_EQ(ptz(target, "O"), "p1");
  EXPECT_EQ(cam(target, "QSH"), "OSH:0A");
  EXPECT_EQ(camera.targets(), (std::vector<std::string>{"/cgi-bin/aw_ptz?cmd=%23O&res=1", "/cgi-bin/aw_cam?cmd=QSH&res=1"}));
}

TEST_F(AwCommandTest, CameraRefusalsAndErrorStatuses) {
  AwCamera camera;
  camera.answer("aw_cam", "OSH:FF", {.body = "ER3:OSH:FF"});
  camera.answer("aw_cam", "QXX", {.body = "er1", .status = 404});
  camera.answer("aw_cam", "QRS", {.body = "<html><h1>Internal Server Error</h1></html>", .status = 500});
  camera.answer("aw_ptz", "%23APC80008000", {.body = "er2"});
  AwTarget target(camera.host(), camera.port());
  EXPECT_EQ(cam(target, "OSH:FF"), core::fail("Value rejected: ER3:OSH:FF"));
  EXPECT_EQ(cam(target, "QXX"), core::fail("aw_cam does not support this command: er1"));
  // With status 500 the body is left out of the error; the 404 above keeps its er1 body in the
  // text.
  EXPECT_EQ(cam(target, "QRS"), core::fail("HTTP 500"));
  EXPECT_EQ(ptz(target, "APC80008000"), core::fail("Camera busy: er2"));
  EXPECT_EQ(ptz(target, "UNKNOWN"), core::fail("aw_ptz does not support this command: er1"));
}

TEST_F(AwCommandTest, SlowAnswerWithinTheBoundIsRead) {
  AwCamera camera;
  camera.answer("aw_cam", "QAF", {.body = "OAF:1", .delay = 500ms});
  EXPECT_EQ(cam(AwTarget(camera.host(), camera.port()), "QAF"), "OAF:1");
}

TEST_F(AwCommandTest, SilentOrStalledCameraFailsAfterThreeSeconds) {
  AwCamera camera;
  camera.answer("aw_cam", "QRS", {.silent = true});
  camera.answer("aw_cam", "QGU", {.body = "OGU:", .stall_body = true});
  AwTarget target(camera.host(), camera.port());
  for (const char* command : {"QRS", "QGU"}) {
    SCOPED_TRACE(command);
    auto started = std::chrono::steady_clock::now();
    auto answer = cam(target, command);
    auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(answer.has_value());
    EXPECT_NE(answer.error().find("Timed out"), std::string::npos) << answer.error();
    // Slack under the three-second limit allows for timer granularity.
    EXPECT_GE(took, 2900ms);
    EXPECT_LT(took, 10s);
  }
}

TEST_F(AwCommandTest, UnreachableCameraGivesTheClientsText) {
  // Port 1 on loopback has no listener here; only the prefix is checked, as the system's error
  // text follows in parentheses.
  AwTarget target("127.0.0.1", 1);
  auto answer = cam(target, "QRS");
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().rfind("Cannot reach 127.0.0.1:1 (", 0), 0u) << answer.error();
}

TEST_F(AwCommandTest, HostThatCannotStandInAUrlSendsNothing) {
  AwCamera camera;
  AwTarget target(camera.host() + "/x", camera.port());
  // The text has no port, and the empty target list shows no request was made.
  EXPECT_EQ(cam(target, "QRS"), core::fail("Cannot reach 127.0.0.1/x"));
  EXPECT_TRUE(camera.targets().empty());
}

}  // namespace
}  // namespace tavrin::transport
