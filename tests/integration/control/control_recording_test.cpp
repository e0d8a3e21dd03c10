// NDI recording from the control port: the stand-in NDI runtime and the
// stand-in recording program, over real loopback sockets.
#include "integration/control/control_port_fixture.hpp"
#include "peers/tail2_camera.hpp"
#include "platform/data_folders.hpp"
#include "support/ndi_stand_in.hpp"
#include "support/recorder_stand_in.hpp"
#include "support/tail2_desk.hpp"

namespace tavrin::test {
namespace {

namespace fs = std::filesystem;

// Tests NDI recording commands sent through the control port, against a recording program, an NDI
// runtime and a camera peer that run inside the test. Members are built before SetUp, so
// NDI_RUNTIME_DIR_V6 points at the v6 folder and program_ and runtime_ exist before start() runs.
// SetUp configures one enabled channel with an NDI source and sets folderA as the recording
// folder. Tests then arm and record over a greeted client, and check the replies,
// program_.events(), the NDI log and the camera's requests.
class ControlRecording : public ControlPortApp {
 protected:
  void SetUp() override {
    fs::create_directories(folder_);
    ndi::RecorderOptions recorder;
    recorder.program_search.vendor_folder = ndi_stand_in_folder("recorder");
    start(R"json("channels":[{"id":1,"name":"Wide","isEnabled":true,"ndiSource":"CAM A (cam)"}],)json", std::move(recorder));
    app_.ok("rec_set_config", {{"config", {{"folderA", folder_.string()}}}});
  }

  // value() throws if the platform gives no log path.
  std::string log_text() const { return read_text_file(platform::ndi_log_path().value()); }

  RecorderStandIn program_{nlohmann::json{{"progressMs", 100}}};
  NdiStandIn runtime_;
  ScopedEnv v6_{"NDI_RUNTIME_DIR_V6", ndi_stand_in_folder("v6").string()};
  // Created in SetUp and passed to rec_set_config as folderA.
  fs::path folder_ = app_.files() / "A";
};

TEST_F(ControlRecording, ArmsStartsAndStopsTheRecording) {
  auto client = greeted_client();
  // lines_with is used because the desk push and the result may come in either order.
  ASSERT_TRUE(client->send(R"({"cmd":"ndiArm","channel":1,"id":1})" "\n"));
  EXPECT_TRUE(lines_with(*client, {R"("ndiArmed":[true,false,false,false,false,false,false,false])",
                                    R"({"id":1,"ok":true,"type":"result"})"}));

  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":true,"id":2})" "\n"));
  EXPECT_TRUE(lines_with(*client, {R"({"id":2,"ok":true,"type":"result"})", R"("ndiRecording":true)"}));

  // Already recording: nothing to do.
  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":true,"id":3})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":3,"ok":true,"type":"result"})");
  EXPECT_EQ(app_.ok("rec_status")["recording"], true);
  // Arming another channel while recording is refused.
  ASSERT_TRUE(client->send(R"({"cmd":"ndiArm","channel":2,"value":true,"id":4})" "\n"));
  EXPECT_EQ(next_result(*client),
            R"({"error":"Stop recording before changing the recording settings.","id":4,"ok":false,"type":"result"})");

  // Waits until the program has reported "started", so that stopping acts on a running recording.
  EXPECT_TRUE(eventually([&] {
    const auto events = program_.events();
    return std::ranges::any_of(events, [](const nlohmann::json& event) { return event["event"] == "started"; });
  }, std::chrono::seconds(30)));
  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":false,"id":5})" "\n"));
  // The reply comes after every recording program has finished its file.
  EXPECT_TRUE(lines_with(*client, {R"({"id":5,"ok":true,"type":"result"})", R"("ndiRecording":false)"}));
  EXPECT_NE(log_text().find("] record: stopped, every recorder program has finished its file\n"), std::string::npos);
  // One channel is armed, so exactly one program exit with code 0 is expected.
  std::size_t finished = 0;
  for (const auto& event : program_.events()) finished += event["event"] == "exit" && event["code"] == 0;
  EXPECT_EQ(finished, 1u);
}

TEST_F(ControlRecording, AStreamChangeLeavesACameraOfTheRunningRecordingAlone) {
  Tail2Camera camera;
  use_tail2_camera(app_, 0, camera.host(), "Wide");
  auto client = greeted_client();
  ASSERT_TRUE(client->send(R"({"cmd":"stream","channel":1,"change":{"type":"width"},"id":1})" "\n"));
  // Only the start of the error is checked, because the list of accepted variants follows it.
  EXPECT_NE(next_result(*client).find(R"("error":"Unknown stream change: unknown variant `width`, expected one of)"),
            std::string::npos);
  ASSERT_TRUE(client->send(R"({"cmd":"ndiArm","channel":1,"value":true,"id":2})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":2,"ok":true,"type":"result"})");
  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":true,"id":3})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":3,"ok":true,"type":"result"})");
  // Changing the output of a camera that is being recorded is refused; after recording stops, the
  // same change is accepted.
  ASSERT_TRUE(client->send(R"({"cmd":"stream","channel":1,"change":{"type":"output","value":"srt"},"id":4})" "\n"));
  EXPECT_EQ(next_result(*client),
            R"({"error":"Camera is being recorded: stop NDI recording before changing its output.","id":4,"ok":false,)"
            R"("type":"result"})");
  ASSERT_TRUE(client->send(R"({"cmd":"ndiRecord","value":false,"id":5})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":5,"ok":true,"type":"result"})");
  ASSERT_TRUE(client->send(R"({"cmd":"stream","channel":1,"change":{"type":"output","value":"srt"},"id":6})" "\n"));
  EXPECT_EQ(next_result(*client), R"({"id":6,"ok":true,"type":"result"})");
  // One PUT in all shows that the refused change never reached the camera.
  EXPECT_EQ(camera.count("PUT", "/camera/sdk/ndi-rtsp-srt/control"), 1u);
}

TEST_F(ControlRecording, ConcurrentArmsAllLand) {
  auto client = greeted_client();
  // All eight lines go out without waiting for replies, and none carries an id.
  for (int channel = 1; channel <= 8; ++channel)
    ASSERT_TRUE(client->send(R"({"cmd":"ndiArm","value":true,"channel":)" + std::to_string(channel) + "}\n"));
  // Each of the eight lines gets an ok result with a null id.
  for (int reply = 0; reply < 8; ++reply) EXPECT_EQ(next_result(*client), R"({"id":null,"ok":true,"type":"result"})");
  // All eight armed flags are true, so no arm was lost while they ran together.
  EXPECT_EQ(app_.ok("rec_get_config")["armed"], nlohmann::json(std::vector<bool>(8, true)));
}

}  // namespace
}  // namespace tavrin::test
