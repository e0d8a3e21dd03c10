// Measuring a stand-in Tail 2's link: its device information, its web page
// and the paced script file the page names. The downloads are timed with a
// clock that the test steps.
#include "camera/camera_link.hpp"
#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

namespace tavrin::camera {
namespace {

using nlohmann::json;
using test::Tail2Camera;
using namespace std::chrono_literals;

// Gives the times in `steps` (from 0), then keeps adding the last step.
LinkNow stepping(std::vector<std::chrono::milliseconds> steps) {
  // Shared by every copy of the returned function, so the measurement's calls see one sequence of
  // times under one lock.
  struct Clock {
    std::mutex mutex;
    std::deque<std::chrono::milliseconds> steps;
    std::chrono::milliseconds last{0};
    // Times start one hour past the epoch, and each call adds the current step. With {500ms} the
    // calls give 1h+500ms, 1h+1s, and so on.
    LinkClock::time_point at{std::chrono::hours(1)};
  };
  auto clock = std::make_shared<Clock>();
  clock->steps.assign(steps.begin(), steps.end());
  return [clock] {
    std::lock_guard lock(clock->mutex);
    if (!clock->steps.empty()) {
      clock->last = clock->steps.front();
      clock->steps.pop_front();
    }
    clock->at += clock->last;
    return clock->at;
  };
}

class CameraLink : public ::testing::Test {
 protected:
  // Every download takes half a second by the clock.
  core::Result<CameraLinkReading> measure(LinkNow now = stepping({500ms})) {
    // The host comes with a leading space and a trailing tab, which the medium check below must
    // see past to match the wired address.
    return test::run_async(runtime_.executor(), measure_camera_link(client_, " " + camera_.host() + "\t", now));
  }
  core::Result<std::string> failure() {
    const auto reading = measure();
    // A success is turned into text so that EXPECT_EQ can compare it with an expected failure.
    if (reading) return "reading " + std::to_string(reading->mbitS);
    return core::fail(reading.error());
  }

  Tail2Camera camera_;
  const net::HttpClient client_;
  core::Runtime runtime_{2};
};

TEST_F(CameraLink, AMillionBytesAfterTheFirstPieceInHalfASecondAreSixteenMegabits) {
  const auto reading = measure();
  ASSERT_TRUE(reading) << reading.error();
  // 1,000,000 bytes * 8 / 0.5 s = 16,000,000 bit/s, reported as 16. The file is fetched three
  // times, the page and device information once each.
  EXPECT_EQ(*reading, (CameraLinkReading{"eth", 16, false}));
  EXPECT_EQ(camera_.count("GET", "/camera/sdk/device_info"), 1u);
  EXPECT_EQ(camera_.count("GET", "/"), 1u);
  EXPECT_EQ(camera_.count("GET", test::Tail2Assets::kFile), 3u);
}

TEST_F(CameraLink, TheDeviceInformationTellsTheMedium) {
  struct Case {
    test::CannedAnswer info;
    const char* medium;
  };
  // The medium is wifi when the wired address is empty, and eth when it equals the host being
  // measured. Any other address, an error status, a body that is not JSON, or a closed connection
  // gives an empty medium. The speed is measured in every case.
  const Case cases[] = {
      {{.body = json{{"wired_ip", ""}, {"wireless_ip", "10.0.1.7"}}.dump()}, "wifi"},
      {{.body = json{{"wired_ip", camera_.host()}, {"wireless_ip", "10.0.1.7"}}.dump()}, "eth"},
      {{.body = json{{"wired_ip", "10.0.0.5"}, {"wireless_ip", "10.0.1.7"}}.dump()}, ""},
      {{.body = "", .status = 500}, ""},
      {{.body = "<html>"}, ""},
      {{.close = true}, ""},
  };
  for (const auto& c : cases) {
    camera_.answer("GET", "/camera/sdk/device_info", c.info);
    const auto reading = measure();
    ASSERT_TRUE(reading) << c.info.body << ": " << reading.error();
    EXPECT_EQ(reading->medium, c.medium) << c.info.body;
    EXPECT_EQ(reading->mbitS, 16u);
  }
}

TEST_F(CameraLink, OnlyTheFirstAssetsPathOfThePageIsTried) {
  camera_.assets().set_page(R"(<link rel="stylesheet" href="/assets/a.css"><script src="/assets/app.js"></script>)");
  // The first /assets/ path on the page is the stylesheet, and it is not accepted as a file to
  // measure with. app.js, which comes later, is never requested.
  EXPECT_EQ(failure(), core::fail("The camera's web page has no file to measure with."));
  EXPECT_EQ(camera_.count("GET", "/assets/app.js"), 0u);
}

TEST_F(CameraLink, ThePageIsSearchedAsItArrivesWithinItsFirstFourMebibytes) {
  // Larger than the client would read whole: the file named early is found.
  camera_.assets().set_page(R"(<script src="/assets/index-7f3c.js"></script>)" + std::string(17 << 20, ' '));
  const auto reading = measure();
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->mbitS, 16u);
  camera_.assets().set_page(std::string(4 << 20, ' ') + R"(<script src="/assets/index-7f3c.js"></script>)");
  EXPECT_EQ(failure(), core::fail("The camera's web page has no file to measure with."));
}

TEST_F(CameraLink, EachDownloadCanFailAndTheLastErrorIsGiven) {
  // 1000 bytes, then 149,000 bytes, in two pieces: what follows the first piece is too little to
  // measure with.
  camera_.assets().pace({.first = 1000, .rest = 149'000, .pieces = 2, .gap = 5ms});
  EXPECT_EQ(failure(), core::fail("The camera's file was too small to measure with."));
  camera_.assets().pace({});
  // A clock that never moves leaves zero elapsed time, so no speed can be worked out.
  EXPECT_EQ(measure(stepping({0ms})).error(), "The measurement was too quick to read.");
  camera_.answer("GET", test::Tail2Assets::kFile, {.body = std::string(300'000, 'x'), .short_body = true});
  const auto broken = failure();
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("The measurement broke off (")) << broken.error();
  camera_.answer("GET", test::Tail2Assets::kFile, {.body = "", .status = 404});
  EXPECT_EQ(failure(), core::fail("The camera has no file to measure with (HTTP 404 Not Found)."));
  camera_.answer("GET", test::Tail2Assets::kFile, {.close = true});
  EXPECT_TRUE(failure().error().starts_with("The camera did not answer (")) << failure().error();
  // A closed connection on the page request fails the same way as one on the file.
  camera_.answer("GET", "/", {.close = true});
  EXPECT_TRUE(failure().error().starts_with("The camera did not answer (")) << failure().error();
}

TEST_F(CameraLink, OneGoodDownloadIsEnough) {
  // The first two take no time by the clock, the third a quarter second.
  const auto reading = measure(stepping({0ms, 0ms, 0ms, 0ms, 0ms, 250ms}));
  ASSERT_TRUE(reading) << reading.error();
  // 1,000,000 * 8 / 0.25 s = 32 Mbit/s. The downloads with no elapsed time are passed over rather
  // than failing the whole reading.
  EXPECT_EQ(reading->mbitS, 32u);
}

}  // namespace
}  // namespace tavrin::camera
