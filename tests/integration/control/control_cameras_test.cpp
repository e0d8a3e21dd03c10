// Control commands that reach cameras: stand-in VISCA cameras on channels 1
// and 2, linked on loopback without a session.
#include "channel/runtime/channel_session.hpp"
#include "integration/control/control_port_fixture.hpp"
#include "peers/visca_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/hex.hpp"
#include "transport/visca/visca_link.hpp"

namespace tavrin::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A stored camera's picture settings: every one of them must be there.
const std::string kSettings = R"({"exposureAuto":false,"shutterCode":0,"iso":0,"exposureCompensation":0,)"
                              R"("backlight":false,"flicker":0,"wbMode":0,"colorTemperature":0,"redGain":0,)"
                              R"("blueGain":0,"focusAuto":false,"focusPosition":0,"imageStyle":0,"brightness":0,)"
                              R"("contrast":0,"saturation":0,"sharpness":0,"hue":0})";

// Channels 1 and 2 armed VISCA cameras; a stored state for cameras 1 and 3.
const std::string kDeskFields = R"("channels":[
  {"id":1,"protocolKind":"genericVisca","viscaTransport":"rawUDP","recordArmed":true},
  {"id":2,"protocolKind":"genericVisca","viscaTransport":"rawUDP","recordArmed":true}],
  "cameraState":{"takenAt":"2026-01-02T03:04:05Z","cameras":[
  {"id":1,"name":"CAM 1","settings":)" + kSettings + R"(},{"id":3,"name":"CAM 3","settings":)" + kSettings + "}]},";

// Two VISCA cameras over raw UDP back channels 1 and 2, at indexes 0 and 1.
class ControlCameras : public ControlPortApp {
 protected:
  void SetUp() override {
    start(kDeskFields);
    // No session runs, so each channel's link is installed by hand and its status set to Online.
    for (std::size_t index = 0; index < cameras_.size(); ++index) {
      auto opened = app_.run(transport::open_visca_link("127.0.0.1", cameras_[index].port(),
                                                        desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP,
                                                        {}));
      ASSERT_TRUE(opened.has_value()) << opened.error();
      // The link is stored on the channel's strand, where the runtime fields are changed.
      test::on_channel_strand(app_.state().channels[index],
                              [link = *opened](channel::ChannelRuntime& runtime) { runtime.visca_link = link; });
      const auto& runtime = app_.state().channels[index];
      test::run_on_strand(runtime, channel::set_channel_status(runtime, channel::ChannelStatus::Online, ""));
    }
  }

  // Disconnects each channel's session so no link outlives the cameras.
  void TearDown() override {
    for (std::size_t index = 0; index < cameras_.size(); ++index)
      app_.run(channel::disconnect_channel_session(app_.state().channels[index]));
  }

  bool received(std::size_t camera, const Bytes& packet) {
    // Polls each camera's received packets until `packet` is among them or eventually gives up.
    return eventually([&] {
      const auto packets = cameras_[camera].packets();
      return std::ranges::find(packets, packet) != packets.end();
    });
  }

  std::array<ViscaCamera, 2> cameras_{ViscaCamera(ViscaCamera::Transport::RawUdp),
                                      ViscaCamera(ViscaCamera::Transport::RawUdp)};
};

TEST_F(ControlCameras, RecordArmedStopsEveryArmedCameraWhenOneRecords) {
  // With channel 2 recording, recordArmed must send both armed cameras the packet held in
  // record_off.
  test::change_channel_state(app_.state().channels[1], [](channel::ChannelState& state) { state.isRecording = true; });
  auto client = greeted_client();
  ASSERT_TRUE(client->send(R"({"cmd":"recordArmed","id":1})"
                           "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":1,"ok":true,"type":"result"})");
  const Bytes record_off = hex_bytes("81 01 04 66 00 FF");
  EXPECT_TRUE(received(0, record_off));
  EXPECT_TRUE(received(1, record_off));
}

TEST_F(ControlCameras, ActRunsOnAnOnlineChannelAndRecallNamesTheSkippedCameras) {
  auto client = greeted_client();
  // "channel":2 reaches the second camera, cameras_[1].
  ASSERT_TRUE(client->send(R"({"cmd":"act","channel":2,"action":{"type":"home"},"id":2})"
                           "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":2,"ok":true,"type":"result"})");
  EXPECT_TRUE(received(1, hex_bytes("81 01 06 04 FF")));

  const auto before = cameras_[0].packets().size();
  ASSERT_TRUE(client->send(R"({"cmd":"recallCameraState","id":3})"
                           "\n"));
  // The stored state holds cameras 1 and 3; camera 3 has no online channel and is named as
  // skipped, while camera 1 is still recalled.
  EXPECT_EQ(next_result(*client),
            R"({"error":"Not online, skipped: CAM 3","id":3,"ok":false,"type":"result"})");
  EXPECT_TRUE(eventually([&] { return cameras_[0].packets().size() > before; }));
}

// Each request runs on its own: a later command is answered while an earlier,
// slow one still waits for a camera.
TEST_F(ControlCameras, ASlowRecallDoesNotHoldBackALaterCommand) {
  // Every answer camera 1 gives from here on is delayed by 500 ms.
  cameras_[0].answer_rest(ViscaCamera::Answer::late(std::chrono::milliseconds(500)));
  auto client = greeted_client();
  ASSERT_TRUE(client->send(R"({"cmd":"recallCameraState","id":1})"
                           "\n"));
  // The recall has reached the camera before select is sent, so it is still waiting when select
  // arrives.
  ASSERT_TRUE(cameras_[0].wait_for_packets(1));
  ASSERT_TRUE(client->send(R"({"cmd":"select","channel":1,"id":2})"
                           "\n"));
  // Select, id 2, is answered before the slower recall, id 1.
  EXPECT_EQ(next_result(*client), R"({"id":2,"ok":true,"type":"result"})");
  EXPECT_EQ(next_result(*client), R"({"error":"Not online, skipped: CAM 3","id":1,"ok":false,"type":"result"})");
}

}  // namespace
}  // namespace tavrin::test
