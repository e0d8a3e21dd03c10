/*
 * Checks store_camera_state and recall_camera_state on a desk of three named channels that already
 * holds a stored state for camera 7. Storing keeps only the cameras whose cached status is Online
 * and replaces what was stored. Recalling sends to online cameras in stored order and reports
 * skipped ones by their channel names. Neither command changes the desk when it only reads it.
 */
#include "commands/camera_state_commands.hpp"

#include "channel/runtime/channel_runtime.hpp"
#include "desk/desk_json_write.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

// Three named channels and a state stored earlier, of camera 7 only.
std::string desk_json() {
  desk::Desk desk;
  // Serialised through serialize_desk and spliced in, so the stored state is in the form the
  // application writes.
  desk.cameraState = desk::CameraState{.takenAt = "2025-03-01T18:04:09Z", .cameras = {{.id = 7, .name = "Old"}}};
  json out = {{"channels", json::parse(R"([{"id":1,"name":"Left"},{"id":2,"name":"Centre"},{"id":3,"name":"Right"}])")}};
  out["cameraState"] = json::parse(desk::serialize_desk(desk))["cameraState"];
  return out.dump();
}

class CameraStateCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.write_desk_json(desk_json());
    app_.start();
    desk_text_ = test::read_text_file(app_.desk_json());
  }

  // Drains the notices the change raised, so the checks see only the command's own.
  void set_cached_state(std::size_t slot, channel::ChannelStatus status, std::int32_t brightness = 50) {
    test::change_channel_state(app_.state().channels[slot], [status, brightness](channel::ChannelState& state) {
      state.status = status;
      state.brightness = brightness;
    });
    app_.notices();
  }

  test::CommandApp app_;
  std::string desk_text_;
};

TEST_F(CameraStateCommands, StoringWithNoCameraOnlineChangesNothing) {
  set_cached_state(1, channel::ChannelStatus::Connecting);
  EXPECT_EQ(app_.rejected("store_camera_state"), "No cameras are online, so there is nothing to store.");
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_text_);
  EXPECT_TRUE(app_.event_names().empty());
}

TEST_F(CameraStateCommands, StoringKeepsExactlyTheOnlineCameras) {
  set_cached_state(0, channel::ChannelStatus::Online, 61);
  set_cached_state(2, channel::ChannelStatus::Online, 63);
  // Camera 7, which is not a channel, is dropped. Each kept camera takes its channel's name and
  // its cached brightness.
  const json desk = app_.ok("store_camera_state");
  const json& cameras = desk["cameraState"]["cameras"];
  ASSERT_EQ(cameras.size(), 2u);  // camera 7 is gone
  EXPECT_EQ(cameras[0]["id"], 1);
  EXPECT_EQ(cameras[0]["name"], "Left");
  EXPECT_EQ(cameras[0]["settings"]["brightness"], 61);
  EXPECT_EQ(cameras[1]["id"], 3);
  EXPECT_EQ(cameras[1]["name"], "Right");
  EXPECT_EQ(json::parse(test::read_text_file(app_.desk_json()))["cameraState"], desk["cameraState"]);
  EXPECT_EQ(app_.event_names(), (std::vector<std::string>{"show-state", "desk-reloaded"}));
  EXPECT_EQ(app_.shell().events_named("show-state").back().payload["dirty"], true);
  EXPECT_EQ(app_.notices(), std::vector<control::UpdateNotice>{control::DeskChanged{}});
}

TEST_F(CameraStateCommands, RecallingWithNothingStoredIsRefused) {
  app_.ok("new_show");  // clears the stored state
  EXPECT_EQ(app_.rejected("recall_camera_state"), "No camera state has been stored.");
}

// Takes the channels' full wait for an offline camera (about ten seconds).
TEST_F(CameraStateCommands, RecallingSendsToTheOnlineCamerasAndSkipsTheOthers) {
  set_cached_state(0, channel::ChannelStatus::Online);
  set_cached_state(2, channel::ChannelStatus::Online);
  app_.ok("store_camera_state");
  set_cached_state(2, channel::ChannelStatus::Offline);
  // Stored order: 3, 9 (no such slot), 1, 2.
  desk::Desk desk = app_.desk();
  const std::vector<desk::StoredCamera> taken = desk.cameraState->cameras;  // 1 and 3
  ASSERT_EQ(taken.size(), 2u);
  desk.cameraState->cameras = {taken[1], {.id = 9, .name = "Nine"}, taken[0], {.id = 2, .name = "Stored name"}};
  app_.run([](app::AppState& state, desk::Desk changed) -> boost::asio::awaitable<void> {
    auto stored = co_await state.desk.lock();
    *stored = std::move(changed);
  }(app_.state(), desk));
  // Renaming channel 1 after the store shows that replies use the current channel name, not the
  // stored one.
  json channels = app_.ok("get_desk")["channels"];
  channels[0]["name"] = "Left renamed";
  app_.ok("apply_configs", {{"configs", channels}});
  const std::string before = test::read_text_file(app_.desk_json());

  const json reply = app_.ok("recall_camera_state");
  // Channel 1 is online and is sent. Channel 3 is offline and channel 2 was never online, so both
  // are skipped under their channel names, "Right" and "Centre", not "Stored name". Camera 9 has
  // no slot and appears in neither list.
  EXPECT_EQ(reply, json::parse(R"({"sent":["Left renamed"],"skipped":["Right","Centre"]})"));
  EXPECT_EQ(app_.desk().cameraState, desk.cameraState);
  EXPECT_EQ(test::read_text_file(app_.desk_json()), before);
}

}  // namespace
}  // namespace tavrin::commands
