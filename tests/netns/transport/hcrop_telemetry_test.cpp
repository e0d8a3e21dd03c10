/*
 * Runs the HCROP telemetry path across two network namespaces. A camera in the second namespace
 * records the heartbeat datagrams it receives and sends status datagrams back. A session opened in
 * the first namespace binds the telemetry socket, sends heartbeats and decodes status into a
 * shared, locked record. Tests read that record by copying it under its lock on the runtime's
 * executor, polling until a condition holds. Each test is skipped when the namespace pair cannot
 * be created.
 */
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <thread>

#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "peers/hcrop_camera.hpp"
#include "support/netns.hpp"
#include "support/run_async.hpp"
#include "transport/hcrop/hcrop_session.hpp"
#include "transport/hcrop/hcrop_telemetry_task.hpp"

namespace tavrin::transport {
namespace {
namespace asio = boost::asio;
using namespace std::chrono_literals;
using test::HcropCamera;
using test::HcropCameraOptions;
using test::NetnsPair;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// Turns a void result into "ok" or its error text, so a failed assertion prints the reason.
std::string outcome(const core::Result<void>& result) { return result ? "ok" : result.error(); }

// Heartbeats and bind attempts a few tens of times faster than the camera's.
HcropTiming quick_timing() {
  HcropTiming timing;
  // Opening the session with the port held is expected to take at least seven of these pauses, so
  // a short pause keeps that test fast.
  timing.bind_pause = 20ms;
  timing.telemetry = {.heartbeat = 100ms, .receive = 25ms};
  return timing;
}

// The coroutine lambda captures nothing and takes the record as a parameter, which lives in the
// coroutine frame. The caller's thread blocks until the copy comes back.
HcropTelemetry snapshot(core::Runtime& runtime,
                        std::shared_ptr<core::Locked<HcropTelemetry>> record) {
  return test::run_async(runtime.executor(), [](auto record) -> asio::awaitable<HcropTelemetry> {
    auto held = co_await record->lock();
    HcropTelemetry copy = *held;
    co_return copy;
  }(std::move(record)));
}

// Polls the record until `ready` holds; false after `limit`.
template <typename Ready>
bool wait_for_record(core::Runtime& runtime,
                     const std::shared_ptr<core::Locked<HcropTelemetry>>& record, Ready ready,
                     Clock::duration limit = 5s) {
  // Each poll takes a fresh snapshot, so `ready` always sees a consistent copy. With the 5 s
  // default and 20 ms sleeps that is roughly 250 polls at most.
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (ready(snapshot(runtime, record))) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Only the iris varies, written big-endian into bytes 8 and 9. For example 28 gives 0x00 0x1C,
// read back as "F2.8", and 110 gives 0x00 0x6E, read back as "F11.0". Every other field is fixed,
// so each decoded text can be checked against one known value.
Bytes status_datagram(std::uint16_t iris) {
  Bytes bytes(63, 0);
  bytes[0] = 0x06;
  bytes[8] = static_cast<std::uint8_t>(iris >> 8);
  bytes[9] = static_cast<std::uint8_t>(iris);
  bytes[10] = 0xC0, bytes[11] = 0x96;  // focus 1.5 m
  bytes[12] = 0xB0, bytes[13] = 0xFA;  // focal length 25.0 mm
  bytes[44] = 0x00, bytes[45] = 0x50;  // ISO 800 with flags bit 6
  bytes[46] = 0x00, bytes[47] = 100;   // shutter 1/100, mode 1
  bytes[48] = 1;
  bytes[52] = 0x12, bytes[53] = 0x30;  // 5600 K in 10 K units
  bytes[54] = 16;                      // ND 1/16
  bytes[57] = 0x40;
  return bytes;
}

class HcropTelemetryNetns : public ::testing::Test {
 protected:
  // Every test body can assume pair_ is set, because a failed creation skips the test with the
  // reason.
  void SetUp() override {
    std::string why_not;
    pair_ = NetnsPair::create(why_not);
    if (!pair_) GTEST_SKIP() << why_not;
  }

  // A stand-in camcorder at the second namespace's address, port 49152.
  std::unique_ptr<HcropCamera> camera_in_second_namespace() {
    std::unique_ptr<HcropCamera> camera;
    HcropCameraOptions options;
    options.address = NetnsPair::second_address;
    options.port = hcrop_default_port;
    options.telemetry = true;
    // The camera is built inside the second namespace so its TCP and UDP sockets bind there. The
    // pointer stays null if the lambda never runs.
    test::run_in_netns(pair_->second(), [&] { camera = std::make_unique<HcropCamera>(options); });
    return camera;
  }

  std::unique_ptr<NetnsPair> pair_;
};

TEST_F(HcropTelemetryNetns, HeartbeatsAndStatusFromTheCameraOnly) {
  auto camera = camera_in_second_namespace();
  ASSERT_TRUE(camera);
  const std::string desk = NetnsPair::first_address;
  ASSERT_TRUE(test::run_in_netns(pair_->first(), [&] {
    core::Runtime runtime(2);
    const auto timing = quick_timing();
    auto session =
        std::make_shared<HcropSession>(NetnsPair::second_address, 0, "op", "secret", timing);
    // Opening the session also binds the telemetry socket and starts the task whose heartbeats the
    // camera records.
    ASSERT_EQ(outcome(test::run_async(runtime.executor(), open_hcrop_session(session))), "ok");

    // FF 01 FF from the desk's port 49153, at once and then every interval.
    ASSERT_TRUE(camera->wait_for([&] { return camera->heartbeats().size() >= 3; }, 5s));
    // One copy is taken so the loop walks a fixed list while the camera keeps recording.
    const auto heartbeats = camera->heartbeats();
    for (std::size_t i = 0; i < heartbeats.size(); ++i) {
      EXPECT_EQ(heartbeats[i].bytes, (Bytes{0xFF, 0x01, 0xFF}));
      EXPECT_EQ(heartbeats[i].from, desk);
      if (i > 0) {
        // Allows 10% jitter: with a 100 ms interval, consecutive heartbeats must be at least 90 ms
        // apart.
        EXPECT_GE(heartbeats[i].at - heartbeats[i - 1].at, timing.telemetry.heartbeat * 9 / 10);
      }
    }
    // The task counts a heartbeat once it has gone out.
    EXPECT_TRUE(wait_for_record(runtime, session->telemetry,
                                [](const auto& record) { return record.heartbeats_sent >= 3; }));

    // Sent from the camera's own telemetry socket, so its source matches the session's camera.
    camera->send_datagram(status_datagram(28), desk);
    ASSERT_TRUE(wait_for_record(runtime, session->telemetry,
                                [](const auto& record) { return record.status_decoded == 1; }));
    auto record = snapshot(runtime, session->telemetry);
    EXPECT_EQ(record.iris_text, "F2.8");
    EXPECT_EQ(record.gain_text, "ISO800");
    EXPECT_EQ(record.shutter_text, "1/100");
    EXPECT_EQ(record.nd_text, "1/16");
    EXPECT_DOUBLE_EQ(record.focus_distance, 1.5);
    EXPECT_DOUBLE_EQ(record.focal_length, 25.0);
    EXPECT_EQ(record.colour_temperature, 5600u);
    EXPECT_EQ(record.datagrams_received, 1u);
    EXPECT_EQ(record.last_datagram_length, 63u);
    // A decoded status leaves the problem unset.
    EXPECT_EQ(record.problem, std::nullopt);

    // Another address of the camera's network is not the camera. The answer
    // datagram after it shows when both have been handled.
    camera->send_datagram(status_datagram(110), desk, NetnsPair::extra_address);
    // The three-byte datagram is sent after the foreign one; once its answer shows, both have been
    // processed.
    camera->send_datagram(Bytes{0x00, 0x00, 0x00}, desk);
    ASSERT_TRUE(wait_for_record(runtime, session->telemetry,
                                [](const auto& record) { return record.answer.has_value(); }));
    record = snapshot(runtime, session->telemetry);
    EXPECT_EQ(record.iris_text, "F2.8");
    // A count of 2 means the datagram from the other address was neither counted nor decoded, and
    // the iris is unchanged.
    EXPECT_EQ(record.datagrams_received, 2u);
    EXPECT_EQ(record.last_datagram_type, 0);

    // Longer than the receive buffer: counted with its real length, not decoded.
    Bytes overlong = status_datagram(110);
    // The extra 100 bytes exceed the receive buffer; the record must still report the full sent
    // length.
    overlong.resize(hcrop_datagram_limit + 100);
    camera->send_datagram(overlong, desk);
    ASSERT_TRUE(wait_for_record(runtime, session->telemetry,
                                [](const auto& record) { return record.datagrams_received == 3; }));
    record = snapshot(runtime, session->telemetry);
    EXPECT_EQ(record.status_decoded, 1u);
    EXPECT_EQ(record.iris_text, "F2.8");
    // The reported length is the real one, not the truncated buffer size.
    EXPECT_EQ(record.last_datagram_length, hcrop_datagram_limit + 100);
    // One that fills the buffer exactly is decoded.
    overlong.resize(hcrop_datagram_limit);
    // Cut to exactly the limit, the same bytes now decode: iris 110 becomes "F11.0" and
    // status_decoded rises to 2.
    camera->send_datagram(overlong, desk);
    ASSERT_TRUE(wait_for_record(runtime, session->telemetry,
                                [](const auto& record) { return record.datagrams_received == 4; }));
    record = snapshot(runtime, session->telemetry);
    EXPECT_EQ(record.status_decoded, 2u);
    EXPECT_EQ(record.iris_text, "F11.0");
    EXPECT_EQ(record.last_datagram_length, hcrop_datagram_limit);

    // After the logout the port is free again.
    test::run_async(runtime.executor(), hcrop_disconnect(session));
    // The task may release the socket some time after the disconnect returns, so binding is
    // retried up to 100 times, 20 ms apart (about 2 s).
    bool freed = false;
    for (int i = 0; i < 100 && !freed; ++i) {
      freed = bind_hcrop_telemetry_socket(runtime.executor()).has_value();
      if (!freed) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(freed);
  }));
}

TEST_F(HcropTelemetryNetns, SecondSessionGetsNoTelemetryWhileThePortIsHeld) {
  auto camera = camera_in_second_namespace();
  ASSERT_TRUE(camera);
  ASSERT_TRUE(test::run_in_netns(pair_->first(), [&] {
    core::Runtime runtime(2);
    // Holding the telemetry port first forces every bind attempt by the session to fail with
    // "address in use".
    auto holder = bind_hcrop_telemetry_socket(runtime.executor());
    ASSERT_TRUE(holder.has_value());

    const auto timing = quick_timing();
    auto session =
        std::make_shared<HcropSession>(NetnsPair::second_address, 0, "op", "secret", timing);
    // The telemetry failure is reported on stderr, which is captured to check the printed notice.
    testing::internal::CaptureStderr();
    const auto started = Clock::now();
    const auto opened = outcome(test::run_async(runtime.executor(), open_hcrop_session(session)));
    const auto took = Clock::now() - started;
    const auto printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(opened, "ok");
    // The session retries the bind before giving up, yet still opens successfully without
    // telemetry.
    EXPECT_GE(took, 7 * timing.bind_pause);

    const std::string problem = "UDP 49153 unavailable: Address already in use";
    EXPECT_EQ(snapshot(runtime, session->telemetry).problem, problem);
    EXPECT_NE(printed.find("hcrop: no telemetry \u2014 " + problem + "\n"), std::string::npos)
        << printed;
    // No task sends: nothing comes within a few heartbeat intervals.
    std::this_thread::sleep_for(3 * timing.telemetry.heartbeat);
    // No heartbeats at all means no telemetry task was started.
    EXPECT_TRUE(camera->heartbeats().empty());
    EXPECT_EQ(snapshot(runtime, session->telemetry).heartbeats_sent, 0u);
    // Disconnecting still succeeds on a session that never had telemetry.
    test::run_async(runtime.executor(), hcrop_disconnect(session));
  }));
}

TEST_F(HcropTelemetryNetns, FailedHeartbeatIsCountedAndKeptAsTheProblem) {
  ASSERT_TRUE(test::run_in_netns(pair_->first(), [&] {
    core::Runtime runtime(2);
    // No session is used here: the socket is bound directly and handed to the task.
    auto socket = bind_hcrop_telemetry_socket(runtime.executor());
    ASSERT_TRUE(socket.has_value());
    auto record = std::make_shared<core::Locked<HcropTelemetry>>();
    // No route leads to this address inside the namespace.
    auto task = core::TaskHandle::spawn(
        runtime.executor(), hcrop_telemetry_task(std::move(*socket), "192.0.2.1", record));
    // A heartbeat that fails to send is still counted, and its error is stored as the problem.
    EXPECT_TRUE(wait_for_record(runtime, record, [](const auto& telemetry) {
      return telemetry.heartbeats_sent >= 1 && telemetry.problem.has_value();
    }));
    const auto telemetry = snapshot(runtime, record);
    // With no route, no datagram can arrive, so the received count stays zero.
    EXPECT_EQ(telemetry.problem, "heartbeat failed: Network is unreachable");
    EXPECT_EQ(telemetry.datagrams_received, 0u);
    // No disconnect owns this task, so it is aborted before the runtime goes away.
    task.abort();
  }));
}

}  // namespace
}  // namespace tavrin::transport
