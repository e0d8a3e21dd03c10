// The card recording switch and the card question against a stand-in Tail 2.
#include "camera/camera_recording.hpp"
#include "camera/card_status.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace tavrin::camera {
namespace {

using namespace std::chrono_literals;
using test::Tail2Camera;

// Tight limit for the never-completing answers at the end of the card-failure test, so each one
// fails after 300 ms and not after the full card timeout.
constexpr auto kShortTimeout = 300ms;
// The recording switch is sent only to this target; it is also the key under which the cases
// register their answers.
const std::string kRecordControl = "/camera/sdk/record/control";
using test::kSettingInfo;

// Each test gets its own Tail2Camera, HTTP client and two-thread runtime. The record and card
// helpers block until the request's coroutine has finished on that runtime and return its result.
class CameraRequests : public ::testing::Test {
 protected:
  // The host is taken as a plain string so tests can pass addresses that are not well formed. The
  // timeout defaults to the recording timeout used by the real code.
  core::Result<void> record(std::string host, bool on, net::Duration timeout = kRecordingTimeout) {
    return test::run_async(runtime_.executor(), set_camera_recording(client_, std::move(host), on, timeout));
  }
  core::Result<CardStatus> card(std::string host, net::Duration timeout = kCardQueryTimeout) {
    return test::run_async(runtime_.executor(), query_card_status(client_, std::move(host), timeout));
  }

  // It can serve as a default argument above because default arguments are read in the
  // complete-class context.
  static constexpr net::Duration kRecordingTimeout = kCameraRecordingTimeout;
  Tail2Camera camera_;
  const net::HttpClient client_;
  // Declared last, so it is destroyed first: the runtime shuts down before the client and the
  // camera it talks to are destroyed.
  core::Runtime runtime_{2};
};

// Both switches must succeed and produce exactly two requests, in call order.
TEST_F(CameraRequests, RecordingIsSwitchedWithAJsonBody) {
  ASSERT_TRUE(record(camera_.host(), true));
  ASSERT_TRUE(record(camera_.host(), false));
  const auto requests = camera_.requests();
  ASSERT_EQ(requests.size(), 2u);
  // Each request is a PUT to the record control with a JSON content type and an empty
  // Authorization header value.
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.target, kRecordControl);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "");
  }
  // The bodies are compared as parsed JSON, so key order and spacing do not matter: true becomes
  // "on", false becomes "off".
  EXPECT_EQ(nlohmann::json::parse(requests[0].body), nlohmann::json({{"recording", "on"}}));
  EXPECT_EQ(nlohmann::json::parse(requests[1].body), nlohmann::json({{"recording", "off"}}));
}

// Any non-2xx status fails, with the verb taken from `on`: start for true, stop for false. A
// reason appears only when the body is a JSON object whose "detail" is a string. The number 7, an
// array or HTML all give "no reason given". A 2xx status succeeds whatever the body is, for
// example 200 with "not json" or 204 with nothing.
TEST_F(CameraRequests, TheCameraAnswersTheRecordingSwitch) {
  struct Case {
    Tail2Camera::Answer answer;
    bool on;
    core::Result<void> expected;
  };
  const Case cases[] = {
      {{.body = R"({"detail": "busy"})", .status = 500}, true, core::fail("The camera would not start recording (busy).")},
      {{.body = "<html>", .status = 403}, false, core::fail("The camera would not stop recording (no reason given).")},
      {{.body = R"({"detail": 7})", .status = 409}, true, core::fail("The camera would not start recording (no reason given).")},
      {{.body = R"(["detail"])", .status = 400}, true, core::fail("The camera would not start recording (no reason given).")},
      {{.body = "not json", .status = 200}, true, {}},
      {{.body = "", .status = 204}, false, {}},
  };
  // Each case replaces the answer to the same PUT. The status and body are printed so a failing
  // case can be told apart.
  for (const Case& c : cases) {
    camera_.answer("PUT", kRecordControl, c.answer);
    EXPECT_EQ(record(camera_.host(), c.on), c.expected) << c.answer.status << " " << c.answer.body;
  }
}

// The card counts as present only for an integer status of 1 with a positive total. A total of 0
// gives false but still keeps avail_time 100. A float 1.0, a string "1", status 2 or a negative
// total give false, and so do a null, missing or non-object sdcard. avail_time is kept only as a
// non-negative integer, and 4294967301 = 2^32 + 5 comes back as 5.
TEST_F(CameraRequests, TheCardIsReadFromTheSettings) {
  struct Case {
    std::string body;
    CardStatus expected;
  };
  const Case cases[] = {
      {R"({"sdcard":{"status":1,"total":64,"avail_time":100}})", {true, 100}},
      {R"({"sdcard":{"status":1,"total":0,"avail_time":100}})", {false, 100}},
      {R"({"sdcard":{"status":1.0,"total":64}})", {false, 0}},
      {R"({"sdcard":{"status":2,"total":-64,"avail_time":-5}})", {false, 0}},
      {R"({"sdcard":{"status":"1","total":64,"avail_time":7.5}})", {false, 0}},
      {R"({"sdcard":{"status":1,"total":64,"avail_time":4294967301}})", {true, 5}},
      {R"({"sdcard":null})", {false, 0}},
      {R"({"other":1})", {false, 0}},
      {R"([1,2])", {false, 0}},
  };
  // Each answer uses the default status; only the settings body changes.
  for (const Case& c : cases) {
    camera_.answer("GET", kSettingInfo, {.body = c.body});
    EXPECT_EQ(card(camera_.host()), c.expected) << c.body;
  }
}

// A non-2xx status fails with its code and reason phrase. 599 has no standard phrase, so "<unknown
// status code>" is expected.
TEST_F(CameraRequests, ACardQuestionThatGetsNoUsableAnswerFails) {
  camera_.answer("GET", kSettingInfo, {.body = R"({"detail":"nope"})", .status = 404});
  EXPECT_EQ(card(camera_.host()), core::fail("The camera refused the question (HTTP 404 Not Found)."));
  camera_.answer("GET", kSettingInfo, {.body = "", .status = 599});
  EXPECT_EQ(card(camera_.host()), core::fail("The camera refused the question (HTTP 599 <unknown status code>)."));

  // The body `{"sdcard":` is 10 characters long, so the JSON parser's own message reports EOF at
  // column 10, and that text is passed through unchanged.
  camera_.answer("GET", kSettingInfo, {.body = "{\"sdcard\":"});
  const auto unreadable = card(camera_.host());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "EOF while parsing a value at line 1 column 10");

  // A body that ends when the connection does is a whole answer.
  camera_.answer("GET", kSettingInfo, {.body = R"({"sdcard":{"status":1,"total":8}})", .no_length = true});
  // Status 1 with total 8 gives true. There is no avail_time, so 0 is expected.
  EXPECT_EQ(card(camera_.host()), (CardStatus{true, 0}));

  // Five ways an answer never completes: no reply, a closed connection, a body shorter than
  // announced, a body that stalls, or a reply 5 s late.
  for (const Tail2Camera::Answer& answer :
       {Tail2Camera::Answer{.silent = true}, Tail2Camera::Answer{.close = true},
        Tail2Camera::Answer{.body = "{\"sd", .short_body = true}, Tail2Camera::Answer{.body = "{", .stall_body = true},
        Tail2Camera::Answer{.body = "{}", .delay = 5s}}) {
    camera_.answer("GET", kSettingInfo, answer);
    // The 5 s delay is far beyond kShortTimeout, so even a correct body arrives too late and must
    // count as no answer.
    const auto unanswered = card(camera_.host(), kShortTimeout);
    ASSERT_FALSE(unanswered);
    // Only the wrapper text is fixed; the reason inside the parentheses differs from case to case.
    EXPECT_TRUE(unanswered.error().starts_with("The camera did not answer (")) << unanswered.error();
    EXPECT_TRUE(unanswered.error().ends_with(").")) << unanswered.error();
  }
}

// A host carrying a path, an empty query, a fragment, userinfo, a CR LF plus a header line, or a
// leading newline must be refused as an invalid address by both requests.
TEST_F(CameraRequests, AHostThatWouldChangeTheUrlSendsNothing) {
  const std::string at = camera_.host();
  for (const std::string& host : {at + "/x", at + "/x?", at + "#", "user@" + at, at + "\r\nX-Injected: 1", "\n" + at}) {
    const auto refused = core::fail("The camera did not answer (invalid camera address).");
    EXPECT_EQ(record(host, true), refused) << host;
    EXPECT_EQ(card(host), refused) << host;
  }
  // No request reached the camera, so the host is rejected before any connection is made.
  EXPECT_TRUE(camera_.requests().empty());
}

}  // namespace
}  // namespace tavrin::camera
