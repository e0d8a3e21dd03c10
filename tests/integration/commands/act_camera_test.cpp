// The act command through the dispatcher to a stand-in VISCA camera: the
// channel's link reaches the camera on loopback, without a session.
#include "channel/readings/reading_hold.hpp"
#include "channel/runtime/channel_session.hpp"
#include "peers/visca_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_link.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::commands {
namespace {

using nlohmann::json;
using test::ViscaCamera;
using test::hex_bytes;
using Bytes = std::vector<std::uint8_t>;

// Channel 1 a VISCA camera whose preset 3 has a manual focus and an
// automatic exposure recorded, and that recalls exposure.
const char* const kDeskJson = R"({"channels":[{"id":1,"protocolKind":"genericVisca","viscaTransport":"rawUDP",
  "expRecallEnabled":true,"presetStored":[3],"presetFocus":{"3":420},
  "presetExposure":{"3":{"shutterCode":21,"iso":800,"exposureCompensation":7,"flicker":1,"exposureAuto":true,"backlight":true}}}]})";

class ActOnCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.write_desk_json(kDeskJson);
    app_.start();
    auto opened = app_.run(transport::open_visca_link("127.0.0.1", camera_.port(), desk::ProtocolKind::GenericVisca,
                                                      desk::ViscaTransport::RawUDP, {}));
    ASSERT_TRUE(opened.has_value()) << opened.error();
    test::on_channel_strand(app_.state().channels[0],
                            [link = *opened](channel::ChannelRuntime& runtime) { runtime.visca_link = link; });
    const auto& runtime = app_.state().channels[0];
    test::run_on_strand(runtime, channel::set_channel_status(runtime, channel::ChannelStatus::Online, ""));
  }

  // The link and the channel's tasks go while the runtime still runs.
  void TearDown() override { app_.run(channel::disconnect_channel_session(app_.state().channels[0])); }

  json act(json action) { return app_.ok("act", {{"index", 0}, {"action", std::move(action)}}); }

  // Where the first packet that starts with `prefix` arrived, or the end.
  static std::size_t find(const std::vector<Bytes>& packets, const Bytes& prefix, std::size_t from = 0) {
    for (std::size_t i = from; i < packets.size(); ++i)
      if (packets[i].size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), packets[i].begin())) return i;
    return packets.size();
  }

  test::CommandApp app_;
  ViscaCamera camera_{ViscaCamera::Transport::RawUdp};
};

TEST_F(ActOnCamera, RecallingPutsTheRecordedFocusAndExposureBack) {
  act({{"type", "recallPreset"}, {"value", 3}});
  const Bytes recall = hex_bytes("81 01 04 3F 02 02 FF");
  const Bytes focus_manual = hex_bytes("81 01 04 38 03 FF");
  const Bytes focus_position = hex_bytes("81 01 04 48");
  const Bytes exposure_auto = hex_bytes("81 01 04 39 00 FF");
  const Bytes backlight_on = hex_bytes("81 01 04 33 02 FF");
  ASSERT_TRUE(test::eventually([&] {
    const auto packets = camera_.packets();
    return find(packets, focus_position) < packets.size() && find(packets, backlight_on) < packets.size();
  }));
  const auto packets = camera_.packets();
  EXPECT_EQ(find(packets, recall), 0u);
  EXPECT_LT(find(packets, focus_manual), find(packets, focus_position));
  EXPECT_LT(find(packets, exposure_auto), find(packets, backlight_on));
  EXPECT_EQ(find(packets, hex_bytes("81 01 04 4A")), packets.size());  // automatic exposure: no shutter
}

TEST_F(ActOnCamera, ADisconnectEndsTheSessionsTasksAndLeavesARecallToFinish) {
  const auto& runtime = app_.state().channels[0];
  act({{"type", "setBrightness"}, {"value", 40}});  // its read-back waits
  act({{"type", "setInteracting"}, {"value", true}});  // its time-out waits
  act({{"type", "recallPreset"}, {"value", 3}});  // its focus settles
  EXPECT_TRUE(runtime->session_tasks->running(channel::requery_task_name(transport::ViscaInquiryKind::Brightness)));
  app_.run(channel::disconnect_channel_session(runtime));
  EXPECT_EQ(runtime->session_tasks->running(), 0u);

  // The recall's last step stores the focus position (420, kept within
  // 0..100), also without a link.
  ASSERT_TRUE(test::eventually([&] { return runtime->tasks->running() == 0; }));
  const auto focus =
      test::on_channel_strand(runtime, [](channel::ChannelRuntime& runtime) { return runtime.state.focusPosition; });
  EXPECT_EQ(focus, 100);
}

TEST_F(ActOnCamera, StoringAPresetTheCameraCannotHoldSendsNothing) {
  act({{"type", "storePreset"}, {"value", 0}});
  act({{"type", "storePreset"}, {"value", 300}});
  act({{"type", "clearPreset"}, {"value", 256}});
  act({{"type", "storePreset"}, {"value", 2}});
  ASSERT_TRUE(camera_.wait_for_packets(1));
  EXPECT_EQ(camera_.packets(), std::vector<Bytes>{hex_bytes("81 01 04 3F 01 01 FF")});
  EXPECT_EQ(app_.desk().channels[0].presetStored, (std::set<std::int32_t>{2, 3}));
}

}  // namespace
}  // namespace tavrin::commands
