// A channel runtime whose VISCA link reaches a stand-in camera on loopback,
// with the channel's send timings scaled down.
#pragma once
#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "channel/runtime/channel_session.hpp"
#include "peers/visca_camera.hpp"
#include "support/eventually.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_link.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <future>
#include <vector>

namespace tavrin::channel::test {

using namespace std::chrono_literals;
using tavrin::test::ViscaCamera;
using tavrin::test::eventually;
using tavrin::test::hex_bytes;

// The brightness and contrast inquiries, as a channel sends them.
inline const auto kBrightnessInquiry = hex_bytes("81 09 04 4D FF");
inline const auto kContrastInquiry = hex_bytes("81 09 04 A2 FF");

// Shorter than the channel's own figures where a test waits for them, longer
// than any test's own steps where it must not.
inline ChannelTiming scaled_timing() {
  ChannelTiming timing;
  timing.send.poll_hold_after_send = 50ms;
  timing.send.poll_hold_after_stop = 200ms;
  timing.send.requery_after_send = 1s;
  timing.send.requery_after_gesture = 120ms;
  timing.send.hold_after_requery = 50ms;
  timing.send.gesture_timeout = 5s;
  timing.send.focus_position_readback = 15ms;
  timing.send.aw_focus_stop = 25ms;
  timing.sequences.gain_step_check = 20ms;
  timing.sequences.hold_after_sequence = 30ms;
  return timing;
}

// The scaled timing with the read-back after a send put beyond any test: for
// tests that compare the camera's packets exactly, which a loaded machine can
// stretch past the scaled read-back.
inline ChannelTiming timing_without_read_back() {
  ChannelTiming timing = scaled_timing();
  timing.send.requery_after_send = 1min;
  return timing;
}

class ViscaChannel : public ChannelFixture {
 public:
  explicit ViscaChannel(ChannelTiming timing = scaled_timing(), transport::ViscaTiming link_timing = {.exchange = 1500ms})
      : ChannelFixture({}, 2, timing), camera(ViscaCamera::Transport::RawUdp) {
    auto opened = run(transport::open_visca_link("127.0.0.1", camera.port(), desk::ProtocolKind::GenericVisca,
                                                 desk::ViscaTransport::RawUDP, link_timing));
    EXPECT_TRUE(opened.has_value());
    run([](std::shared_ptr<ChannelRuntime> runtime,
           std::shared_ptr<transport::ViscaLink> link) -> boost::asio::awaitable<void> {
      runtime->visca_link = std::move(link);
      co_return;
    }(runtime(), *opened));
  }

  // The link and the channel's tasks go while the runtime still runs.
  ~ViscaChannel() { run(disconnect_channel_session(runtime())); }

  // Starts `task` on the channel's strand, so that tasks started one after
  // another reach their first wait in that order.
  std::future<void> start(boost::asio::awaitable<void> task) {
    return boost::asio::co_spawn(runtime()->strand, std::move(task), boost::asio::use_future);
  }

  std::size_t pending_requeries() {
    std::size_t pending = 0;
    for (int kind = 0; kind < transport::kViscaInquiryKindCount; ++kind)
      if (runtime()->session_tasks->running(requery_task_name(static_cast<ReadingKind>(kind)))) ++pending;
    return pending;
  }

  ReadingControl reading_control() {
    return run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<ReadingControl> {
      co_return runtime->reading_control;
    }(runtime()));
  }

  ViscaCamera camera;
};

}  // namespace tavrin::channel::test
