// The clips window's commands through the dispatcher, against a stand-in
// Tail 2 on channel 1.
#include "channel/runtime/channel_session.hpp"
#include "peers/tail2_camera.hpp"
#include "support/channel_strand.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;
using test::Tail2Camera;

// The rejection text for a channel that is disabled, missing, or not of the Tail 2 kind.
constexpr const char* kNoCard = "This camera has no SD card to look at.";

class AlbumCommands : public ::testing::Test {
 protected:
  // Channel 1's host is padded with spaces, yet album_target returns it bare, so the channel's
  // host is used trimmed.
  void SetUp() override {
    // Channel 1 the stand-in camera, 2 a disabled one, 3 a camera of another kind.
    app_.write_desk_json(R"({"channels":[
      {"id":1,"name":"Wide","protocolKind":"obsbotTail2","host":" )" + camera_.host() + R"( ","isEnabled":true},
      {"id":2,"protocolKind":"obsbotTail2","host":")" + camera_.host() + R"(","isEnabled":false},
      {"id":3,"protocolKind":"genericVisca","host":"127.0.0.1","port":9,"isEnabled":true}]})");
    channel::ChannelTiming timing;
    // A reconnect delay of an hour keeps a failed session, such as the one for channel 3, from
    // retrying during a test.
    timing.first_reconnect_delay = std::chrono::hours(1);
    app_.start({"tavrin"}, timing);
  }

  // Requests that reached the camera's album, format or delete endpoints.
  std::size_t album_requests() const {
    // Each matching request adds one, since the bool converts to 0 or 1.
    std::size_t n = 0;
    for (const auto& request : camera_.requests())
      n += request.target.starts_with("/camera/album") || request.target == "/camera/sdk/setting_format_sd";
    return n;
  }

  // Declared before app_, so the camera is built first and destroyed last, after the app has
  // stopped using it.
  Tail2Camera camera_;
  test::CommandApp app_;
};

TEST_F(AlbumCommands, TheCardIsReadFromTheChannelsCamera) {
  camera_.answer("GET", "/camera/sdk/setting_info",
                 {.body = R"({"sdcard":{"status":1,"total":62521344,"available":1000,"avail_time":60}})"});
  camera_.answer("GET", "/camera/album/info", {.body = R"({"video_cnt":2,"picture_cnt":1})"});
  // The card's sizes are multiplied by 1024: a total of 62521344 gives 64021856256 bytes, and 1000
  // available gives 1024000.
  EXPECT_EQ(app_.call("album_info", {{"index", 0}}),
            R"({"present":true,"clipCount":2,"pictureCount":1,"totalBytes":64021856256,"freeBytes":1024000,)"
            R"("secondsLeft":60})");
  // A requested count of 0 reaches the camera as count=1, with the offset unchanged.
  camera_.answer("GET", "/camera/album/filelist?offset=5&count=1&seek=newest&filter=video",
                 {.body = R"({"filelist":[{"path":"100MEDIA/VID_0001.MP4","codec":"h264"},{"path":"../x.MP4"}]})"});
  // The "../x.MP4" entry is dropped, and every field the camera leaves out comes back as 0.
  EXPECT_EQ(app_.ok("album_list", {{"index", 0}, {"offset", 5}, {"count", 0}}),
            json::parse(R"([{"path":"100MEDIA/VID_0001.MP4","durationMs":0,"started":0,"size":0,"previewSize":0,
                             "width":0,"height":0,"framerate":0,"codec":"h264"}])"));
}

TEST_F(AlbumCommands, AChannelWithoutATail2HasNoCardToLookAt) {
  // Index 1 is disabled, index 2 is a generic VISCA camera and index 8 does not exist, yet all
  // three give the same text and reach no album endpoint.
  for (int index : {1, 2, 8}) {
    EXPECT_EQ(app_.rejected("album_info", {{"index", index}}), kNoCard);
    EXPECT_EQ(app_.rejected("album_list", {{"index", index}, {"offset", 0}, {"count", 30}}), kNoCard);
  }
  EXPECT_EQ(album_requests(), 0u);
  // A negative offset on the Tail 2 channel is rejected for another reason than the card.
  EXPECT_NE(app_.rejected("album_list", {{"index", 0}, {"offset", -1}, {"count", 30}}), kNoCard);
}

TEST_F(AlbumCommands, ADownloadReportsItsProgressByCardPath) {
  camera_.album().put("/camera/album/SD/0/100MEDIA/VID_0001.MP4", {.size = 1000});
  const auto saved = app_.ok("album_download", {{"index", 0}, {"path", "100MEDIA/VID_0001.MP4"}, {"preview", false},
                                                {"dir", app_.files().string()}, {"name", nullptr}});
  // With no name given, the file is saved in `dir` under the card file's own name.
  EXPECT_EQ(saved, (app_.files() / "VID_0001.MP4").string());
  const auto progress = app_.shell().events_named("album-progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().text, R"({"path":"100MEDIA/VID_0001.MP4","done":1000,"total":1000})");
  // Channel 1 is rejected for having no card, whatever the path.
  EXPECT_EQ(app_.rejected("album_download", {{"index", 1}, {"path", "../x"}, {"preview", false}, {"dir", "/nowhere"}}),
            kNoCard);
}

TEST_F(AlbumCommands, AnExitDuringADownloadLeavesNoPartFile) {
  // The camera stops sending after 600 of the 1000 bytes, so the download is still under way while
  // the test waits.
  camera_.album().put("/camera/album/SD/0/100MEDIA/VID_0001.MP4", {.size = 1000, .stall_after = 600});
  auto reply = app_.call_async("album_download", {{"index", 0}, {"path", "100MEDIA/VID_0001.MP4"}, {"preview", false},
                                                  {"dir", app_.files().string()}});
  const auto part = app_.files() / "VID_0001.MP4.part";
  ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(part); }));
  // Shutting down while the .part file exists must remove it and must leave no finished file
  // behind.
  app::shut_down(app_.handle(), std::chrono::seconds(5));
  EXPECT_FALSE(std::filesystem::exists(part));
  EXPECT_FALSE(std::filesystem::exists(app_.files() / "VID_0001.MP4"));
}

TEST_F(AlbumCommands, TheCardChangesOnlyWhenNothingStandsInTheWay) {
  app_.ok("set_locked", {{"locked", true}});
  // The lock is checked before the channel: the missing channel 8 also gets the lock text.
  for (int index : {0, 8}) {
    EXPECT_EQ(app_.rejected("album_format", {{"index", index}}), "The Tavrin panel is locked");
    EXPECT_EQ(app_.rejected("album_delete", {{"index", index}, {"paths", json::array()}}), "The Tavrin panel is locked");
  }
  app_.ok("set_locked", {{"locked", false}});
  EXPECT_EQ(app_.rejected("album_delete", {{"index", 1}, {"paths", json::array()}}), kNoCard);
  // An empty path list on the Tail 2 channel succeeds and sends nothing, as the zero request count
  // at the end confirms.
  EXPECT_EQ(app_.ok("album_delete", {{"index", 0}, {"paths", json::array()}}), nullptr);
  // The rejection names the first path that is not a clip on the card, and no delete reaches the
  // camera.
  EXPECT_EQ(app_.rejected("album_delete", {{"index", 0}, {"paths", {"100MEDIA/A.MP4", "../B.MP4"}}}),
            "Not a clip on the card: ../B.MP4");
  test::change_channel_state(app_.state().channels[0], [](channel::ChannelState& state) { state.isRecording = true; });
  EXPECT_EQ(app_.rejected("album_format", {{"index", 0}}), "Stop the camera's recording first.");
  EXPECT_EQ(app_.rejected("album_delete", {{"index", 0}, {"paths", {"100MEDIA/A.MP4"}}}),
            "Stop the camera's recording first.");
  EXPECT_EQ(album_requests(), 0u);
}

// A recording start stores isRecording before its request to the camera ends,
// and publishes only then: the guards read the stored value. Without a
// session no poll pass publishes it meanwhile.
TEST_F(AlbumCommands, WhileARecordingStartIsUnderWayTheCardAndItsRecordingSettingsStay) {
  const auto& channel = app_.state().channels[0];
  test::run_on_strand(channel, channel::disconnect_channel_session(channel));
  // The record-control request gets no answer, so the recording start stays under way while the
  // guards are tried.
  camera_.answer("PUT", "/camera/sdk/record/control", {.silent = true});
  auto starting = app_.call_async("act", {{"index", 0}, {"action", {{"type", "setRecording"}, {"value", true}}}});
  ASSERT_TRUE(camera_.wait_for([&] { return camera_.count("PUT", "/camera/sdk/record/control") == 1; }));
  EXPECT_EQ(app_.rejected("album_format", {{"index", 0}}), "Stop the camera's recording first.");
  // A record-quality change is refused during the start, and no resolution request reaches the
  // camera.
  EXPECT_EQ(app_.rejected("stream_set", {{"index", 0}, {"change", {{"type", "recordQuality"}, {"height", 2160}}}}),
            "the camera is recording to its card — stop it first.");
  EXPECT_EQ(album_requests(), 0u);
  EXPECT_EQ(camera_.count("PUT", "/camera/sdk/record/resolution"), 0u);
  EXPECT_TRUE(starting.get());
}

TEST_F(AlbumCommands, FormatAndDeleteSendOneRequestEach) {
  camera_.answer("POST", "/camera/sdk/setting_format_sd", {.body = R"({"code":200})"});
  // A code sent as the string "500" still counts as success here. The plain number 500 at 680 does
  // not.
  camera_.answer("POST", "/camera/album/delete", {.body = R"({"code":"500"})"});
  EXPECT_EQ(app_.ok("album_format", {{"index", 0}}), nullptr);
  // Duplicate paths are kept and sent in the given order in one request.
  EXPECT_EQ(app_.ok("album_delete", {{"index", 0}, {"paths", {"100MEDIA/B.MP4", "100MEDIA/A.MP4", "100MEDIA/B.MP4"}}}),
            nullptr);
  const auto requests = camera_.requests();
  std::vector<std::string> bodies;
  for (const auto& request : requests) {
    if (request.method != "POST") continue;
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    bodies.push_back(request.target + " " + request.body);
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{
                        R"(/camera/sdk/setting_format_sd {"format":0})",
                        R"(/camera/album/delete {"filelist":[{"path":"100MEDIA/B.MP4"},{"path":"100MEDIA/A.MP4"},)"
                        R"({"path":"100MEDIA/B.MP4"}]})"}));
  camera_.answer("POST", "/camera/album/delete", {.body = R"({"code":500,"detail":"busy"})"});
  EXPECT_EQ(app_.rejected("album_delete", {{"index", 0}, {"paths", {"100MEDIA/A.MP4"}}}),
            "The camera would not delete the clips (busy).");
  // A failing HTTP status with no body gives "no reason given".
  camera_.answer("POST", "/camera/sdk/setting_format_sd", {.status = 500});
  EXPECT_EQ(app_.rejected("album_format", {{"index", 0}}), "The camera would not format the card (no reason given).");
}

TEST_F(AlbumCommands, TheClipsWindowIsOnePerCamera) {
  EXPECT_EQ(app_.ok("album_target", {{"index", 0}}), json::parse(R"({"host":")" + camera_.host() + R"(","name":"Wide"})"));
  EXPECT_EQ(app_.ok("album_open", {{"index", 0}}), nullptr);
  // Opening the window a second time still leaves a single window for the camera, keyed by index 0
  // and titled with the channel's name.
  EXPECT_EQ(app_.ok("album_open", {{"index", 0}}), nullptr);
  EXPECT_EQ(app_.rejected("album_open", {{"index", 1}}), kNoCard);
  EXPECT_EQ(app_.rejected("album_target", {{"index", 8}}), kNoCard);
  EXPECT_EQ(app_.shell().clips_windows(), (std::map<std::size_t, std::string>{{0, "Clips — Wide"}}));
}

}  // namespace
}  // namespace tavrin::commands
