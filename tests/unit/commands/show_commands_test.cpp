/*
 * Tests the show-file commands (show_state, save_show, open_show, new_show), the launch-time show,
 * and apply_desk_to_channels. The ShowCommands fixture starts an app from a rich desk.json, waits
 * for the tally source's start-up report, and clears that noise. Each test then drives commands
 * and checks the written files, the desk, each slot's runtime config, the shell events in order,
 * and which channels were restarted. Concurrency tests launch overlapping saves and opens and
 * check that the results stay consistent. ApplyDesk checks which desk edits restart a channel's
 * connection and which leave it running.
 */
#include "commands/show_commands.hpp"

#include "app/desk_apply.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/normalize.hpp"
#include "desk/show_file_read.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_future.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// A desk.json whose channel 2 uses every field, with passwords, a stored
// preset set and a tally source with a password. The tally hosts hold a "/",
// so that the OBS source ends at once ("Bad OBS address") without a look-up.
const char* const kRichDeskJson = R"({
  "channels": [{"id": 2, "name": "Wide", "host": "10.0.0.2", "port": 52381, "isEnabled": false,
                "username": "op", "password": "channel-secret", "tallyKey": "2",
                "presetFocus": {"1": 5, "2": 6, "10": 7}, "presetStored": [10, 2, 1]}],
  "viewMode": "eight",
  "speeds": {"pan": 20, "tilt": 9, "zoom": 3},
  "tally": {"kind": "obs", "host": "obs.local/x", "port": 4455, "password": "tally-secret"},
  "midiMap": {"bindings": {"zoomIn": {"kind": "note", "channel": 0, "number": 60}}},
  "control": {"enabled": false, "port": 9200},
  "presetTrackingDelay": 2.5
})";

// A show document: `channels` as given, tally and the rest fixed.
std::string show_json(const std::string& channels, int version = 1, const std::string& extra = "") {
  // Builds the document by concatenation; `extra` must start with a comma, because it is inserted
  // after the speeds object and before the closing brace.
  return R"({"version":)" + std::to_string(version) + R"(,"savedAt":"2025-03-01T18:04:09Z","appVersion":"0.8.6",)"
         R"("channels":)" + channels +
         R"(,"tally":{"kind":"obs","host":"studio/x","port":4455},"viewMode":"ndi","speeds":{"pan":30,"tilt":30,"zoom":30})" +
         extra + "}";
}

// One channel object with port 1259; the name and host are inserted without escaping, so they must
// not contain quotes.
std::string show_channel(int id, const std::string& name, const std::string& host = "", bool enabled = false) {
  return R"({"id":)" + std::to_string(id) + R"(,"name":")" + name + R"(","host":")" + host +
         R"(","port":1259,"isEnabled":)" + (enabled ? "true" : "false") + "}";
}

// Leading comma so it can be passed as show_json's `extra`: a camera state holding one camera with
// every setting filled in.
const std::string kOneCamera =
    R"(,"cameraState":{"takenAt":"2025-03-01T18:00:00Z","cameras":[{"id":3,"name":"CAM 3","settings":)"
    R"({"exposureAuto":true,"shutterCode":1,"iso":2,"exposureCompensation":3,"backlight":false,"flicker":4,)"
    R"("wbMode":5,"colorTemperature":6,"redGain":7,"blueGain":8,"focusAuto":true,"focusPosition":9,)"
    R"("imageStyle":10,"brightness":11,"contrast":12,"saturation":13,"sharpness":14,"hue":15}}]})";

// The fixture's app always starts from kRichDeskJson; seen_channel_events_ is a cursor into the
// "channel-state" events.
class ShowCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.write_desk_json(kRichDeskJson);
    app_.start();
    // The tally source's report on its address comes after start-up's.
    ASSERT_TRUE(test::eventually([&] { return app_.state().tally_hub->get_tally_snapshot().status == "Bad OBS address"; }));
    // Drops the tally events and drains notices, so each test sees only what its own commands
    // produce.
    app_.shell().forget("tally");
    app_.notices();
  }

  // The tally source reports on its own schedule, so its events are removed before order is
  // compared.
  std::vector<std::string> names_besides_tally() const {
    auto names = app_.event_names();
    std::erase(names, "tally");
    return names;
  }

  // Writes a file into the app's scratch directory and returns its path.
  fs::path file(const std::string& name, const std::string& text) {
    const fs::path path = app_.files() / name;
    test::write_text_file(path, text);
    return path;
  }

  // Slots whose channel was restarted since the last call: a stop publishes
  // the channel offline.
  std::set<std::size_t> restarted_slots() {
    // Counts only "channel-state" events newer than the cursor, then advances the cursor, so
    // repeated calls report disjoint restarts.
    std::set<std::size_t> out;
    const auto events = app_.shell().events_named("channel-state");
    for (std::size_t i = seen_channel_events_; i < events.size(); ++i)
      if (events[i].payload["state"]["status"] == "offline") out.insert(events[i].payload["index"].get<std::size_t>());
    seen_channel_events_ = events.size();
    return out;
  }

  test::CommandApp app_;
  std::size_t seen_channel_events_ = 0;
};

// No show is open at start: the name is "Untitled", the path is null and nothing is dirty.
TEST_F(ShowCommands, ShowStateOnAFreshStartIsUntitledAndClean) {
  EXPECT_EQ(app_.ok("show_state"), json::parse(R"({"name":"Untitled","path":null,"dirty":false})"));
}

// A path without an extension gets ".qx"; the reply is both returned and emitted as the latest
// "show-state" event.
TEST_F(ShowCommands, SaveWritesASortedShowWithoutSecretsAndLeavesNoTemporaryFile) {
  const json saved = app_.ok("save_show", {{"path", (app_.files() / "Show").string()}});
  const fs::path written = app_.files() / "Show.qx";
  EXPECT_EQ(saved, (json{{"name", "Show"}, {"path", written.string()}, {"dirty", false}}));
  EXPECT_EQ(app_.shell().events_named("show-state").back().payload, saved);
  // The directory holds only the show, so the temporary save file was renamed or removed.
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(app_.files()), fs::directory_iterator()),
            std::vector<fs::path>{written});

  const std::string text = test::read_text_file(written);
  // The file text must equal the helper's dump of the same file, with the second argument true.
  EXPECT_EQ(test::python_json_dumps({written}, true), std::vector<std::string>{text});
  // No channel or tally password and no control section reach the file.
  for (const char* absent : {"password", "secret", "\"control\"", "9200"}) EXPECT_THAT(text, Not(HasSubstr(absent)));
  // Keys are ordered as strings, so "1" sorts before "10" and "10" before "2".
  const auto one = text.find("\"1\": 5"), ten = text.find("\"10\": 7"), two = text.find("\"2\": 6");
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, ten);
  EXPECT_LT(ten, two);

  // The written file parses back, carrying the app version, format 1 and the tally without its
  // password.
  auto show = desk::parse_show_file(text);
  ASSERT_TRUE(show) << show.error();
  EXPECT_EQ(show->appVersion, "0.8.6");
  EXPECT_EQ(show->version, 1u);
  // A UTC timestamp written as YYYY-MM-DDTHH:MM:SSZ is 20 characters long.
  EXPECT_EQ(show->savedAt.size(), 20u);
  EXPECT_EQ(show->tally, (desk::ShowTally{desk::TallyKind::Obs, "obs.local/x", 4455}));
}

// save_show without a path, or with a null path, is rejected while no show file is open.
TEST_F(ShowCommands, SaveFailuresLeaveTheOldFileAndTheOpenShow) {
  EXPECT_EQ(app_.rejected("save_show"), "No show file yet \u2014 use Save Show As.");
  EXPECT_EQ(app_.rejected("save_show", {{"path", nullptr}}), "No show file yet \u2014 use Save Show As.");

  const json saved = app_.ok("save_show", {{"path", (app_.files() / "Keep.qx").string()}});
  const std::string before = test::read_text_file(app_.files() / "Keep.qx");
  // Changing the speeds marks the open show dirty before the failing save.
  app_.ok("set_speeds", {{"speeds", {{"pan", 3}}}});

  // The parent directory does not exist; the error carries the system message and the directory is
  // not created.
  EXPECT_EQ(app_.rejected("save_show", {{"path", (app_.files() / "missing" / "Show").string()}}),
            "Could not save the show: No such file or directory");
  EXPECT_FALSE(fs::exists(app_.files() / "missing"));
  EXPECT_EQ(test::read_text_file(app_.files() / "Keep.qx"), before);
  // The failed save keeps the open show's name and path and leaves it dirty.
  json dirty = saved;
  dirty["dirty"] = true;
  EXPECT_EQ(app_.ok("show_state"), dirty);

  // Save with no path writes the open show's file again.
  EXPECT_EQ(app_.ok("save_show"), saved);
  EXPECT_THAT(test::read_text_file(app_.files() / "Keep.qx"), HasSubstr("\"pan\": 3"));
}

// A ".json" extension is kept and the name drops the extension; the asserts below call the path
// helpers directly.
TEST_F(ShowCommands, SaveKeepsAnExtensionItIsGiven) {
  const json saved = app_.ok("save_show", {{"path", (app_.files() / "Show.json").string()}});
  EXPECT_EQ(saved["name"], "Show");
  EXPECT_TRUE(fs::exists(app_.files() / "Show.json"));
  EXPECT_EQ(show_save_target("dir/Show"), "dir/Show.qx");
  EXPECT_EQ(show_save_target("dir/.show"), "dir/.show.qx");
  EXPECT_EQ(show_save_target("dir/Show.json"), "dir/Show.json");
  EXPECT_EQ(show_save_temporary("dir/Show.qx"), "dir/Show.qx.saving");
  // The temporary name always uses the ".qx" stem plus ".saving", even when the target ends in
  // ".json".
  EXPECT_EQ(show_save_temporary("dir/Show.json"), "dir/Show.qx.saving");
}

// Eight saves to one target run at once on the app executor; each must succeed and the final file
// must parse whole.
TEST_F(ShowCommands, OverlappingSavesEachWriteAWholeShow) {
  const fs::path target = app_.files() / "Busy.qx";
  std::vector<std::future<core::Result<desk::ShowState>>> saves;
  const core::UtcClock clock = core::system_utc_clock();
  for (int i = 0; i < 8; ++i)
    saves.push_back(boost::asio::co_spawn(app_.runtime().executor(), save_show(app_.state(), target.string(), clock),
                                          boost::asio::use_future));
  for (auto& save : saves) {
    auto saved = save.get();
    EXPECT_TRUE(saved) << saved.error();
  }
  // The file parses and no ".saving" temporary is left behind.
  EXPECT_TRUE(desk::parse_show_file(test::read_text_file(target)));
  EXPECT_FALSE(fs::exists(app_.files() / "Busy.qx.saving"));
}

TEST_F(ShowCommands, AChangeMadeWhileSavingLeavesTheShowDirty) {
  // Hold both blocking threads, so the save cannot write its file until the
  // change below is made; the save reads the clock while it copies the desk.
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  for (int i = 0; i < 2; ++i) boost::asio::post(app_.runtime().blocking(), [open] { open.wait(); });
  std::promise<void> copying;
  auto copied = copying.get_future();
  // This clock marks the moment the save reads the time, which the save does while copying the
  // desk.
  const core::UtcClock clock = [&copying] {
    copying.set_value();
    return std::chrono::system_clock::now();
  };
  const fs::path target = app_.files() / "Race.qx";
  auto save = boost::asio::co_spawn(app_.runtime().executor(), save_show(app_.state(), target.string(), clock),
                                    boost::asio::use_future);
  // The save now holds the desk lock, so the change below waits until its copy is done.
  copied.wait();
  app_.run([](app::AppState& state) -> boost::asio::awaitable<void> {
    {
      auto desk = co_await state.desk.lock();  // waits for the save's copy
      desk->speeds.pan = 1;
    }
    // Marks the show dirty after the save took its copy, the same way a desk edit does.
    co_await desk::mark_show_dirty(state.current_show, *state.app_handle.shell);
  }(app_.state()));
  // Releasing the gate frees the blocking threads, so the save can write its file now.
  gate.set_value();

  auto saved = save.get();
  ASSERT_TRUE(saved) << saved.error();
  // The save saw the change made after its copy, so it reports the show still dirty.
  EXPECT_TRUE(saved->dirty);
  EXPECT_TRUE(app_.ok("show_state")["dirty"]);
  // The file holds the pan speed from before the change, 20 from kRichDeskJson.
  EXPECT_THAT(test::read_text_file(target), HasSubstr("\"pan\": 20"));
  EXPECT_TRUE(app_.shell().events_named("show-state").back().payload["dirty"]);
}

TEST_F(ShowCommands, OpenShowReplacesTheDeskAndTellsThePageInOrder) {
  // Two channels with id 3 and one with id 12 test duplicate ids and an id outside the eight
  // slots.
  const fs::path path =
      file("Match.qx", "\xEF\xBB\xBF" + show_json("[" + show_channel(3, "first", "10.0.0.3", true) + "," +
                                                      show_channel(3, "second") + "," + show_channel(12, "twelve") + "]",
                                                  1, kOneCamera));
  app_.notices();
  const json opened = app_.ok("open_show", {{"path", path.string()}});
  EXPECT_EQ(opened, (json{{"name", "Match"}, {"path", path.string()}, {"dirty", false}}));

  const desk::Desk desk = app_.desk();
  // The first id-3 entry takes slot 2; the second entry and id 12 leave no trace.
  EXPECT_EQ(desk.channels[2].name, "first");
  // Slots not in the show are reset to each slot's default channel (id = slot + 1).
  for (std::size_t slot : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(desk.channels[slot], desk::default_channel(slot + 1));
  // Every running channel was given the config now in the desk.
  for (std::size_t slot = 0; slot < 8; ++slot) EXPECT_EQ(app_.runtime_config(slot), desk.channels[slot]);
  EXPECT_EQ(desk.speeds, (desk::Speeds{24, 23, 7}));
  EXPECT_EQ(desk.viewMode, "ndi");
  // The show carries no tally password, yet the desk's tally password survives, and the tally hub
  // got the same config.
  EXPECT_EQ(desk.tally, (desk::TallyConfig{desk::TallyKind::Obs, "studio/x", 4455, "tally-secret"}));
  EXPECT_TRUE(desk.midiMap.bindings.empty());
  EXPECT_EQ(desk.control, (desk::ControlConfig{false, 9200}));
  EXPECT_EQ(desk.presetTrackingDelay, 2.5);
  EXPECT_EQ(app_.state().tally_hub->get_tally_config(), desk.tally);

  // desk.json on disk was rewritten with the opened desk.
  auto saved = desk::deserialize_desk(test::read_text_file(app_.desk_json()));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->channels[2].name, "first");
  // The tally source's own report comes whenever it does; leave it out.
  ASSERT_TRUE(test::eventually([&] { return app_.state().tally_hub->get_tally_snapshot().status == "Bad OBS address"; }));
  // The tally source's report comes first, then the page events follow in a fixed order.
  EXPECT_EQ(app_.event_names().front(), "tally");
  EXPECT_EQ(names_besides_tally(), (std::vector<std::string>{"desk-reloaded", "show-state", "camera-state-loaded"}));
  EXPECT_THAT(app_.shell().events_named("camera-state-loaded")[0].text,
              ::testing::StartsWith(R"({"takenAt":"2025-03-01T18:00:00Z","cameras":[{"id":3,"name":"CAM 3",)"
                                    R"("settings":{"exposureAuto":true,"shutterCode":1,)"));
  // Consecutive repeats are collapsed so the test compares the sequence of kinds, not counts.
  std::vector<control::UpdateNotice> desk_notices;
  for (const auto& notice : app_.notices())
    if (!std::holds_alternative<control::ChannelChanged>(notice) && (desk_notices.empty() || desk_notices.back() != notice))
      desk_notices.push_back(notice);
  EXPECT_EQ(desk_notices, (std::vector<control::UpdateNotice>{control::AllChannelsChanged{}, control::DeskChanged{},
                                                              control::AllChannelsChanged{}}));  // the last: "tally"
  // Every one of the eight slots was published offline, so every one restarted.
  EXPECT_EQ(restarted_slots(), (std::set<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));

  // Again: every channel restarts again, "show-state" again; no cameras, no
  // "camera-state-loaded"; the tally source is unchanged and says nothing.
  test::write_text_file(path, show_json("[]", 0, R"(,"cameraState":{"takenAt":"t","cameras":[]})"));
  // The second open rewrites the same file with format 0 and no channels; the reply is unchanged,
  // since the name and path are the same.
  EXPECT_EQ(app_.ok("open_show", {{"path", path.string()}}), opened);
  EXPECT_EQ(restarted_slots(), (std::set<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(names_besides_tally(), (std::vector<std::string>{"desk-reloaded", "show-state", "camera-state-loaded",
                                                             "desk-reloaded", "show-state"}));
  // The camera state is still replaced, with an empty camera list.
  EXPECT_EQ(app_.desk().cameraState, (desk::CameraState{"t", {}}));
}

// Saving first gives a known show state to compare against after the rejected opens.
TEST_F(ShowCommands, AFailedOpenChangesNothing) {
  const std::string desk_before = app_.ok("save_show", {{"path", (app_.files() / "Before").string()}}).dump();
  const std::string desk_json = test::read_text_file(app_.desk_json());
  const auto events_before = app_.shell().events().size();
  struct Case {
    fs::path path;
    std::string message;
  };
  // Each case is rejected with a message starting with the given text: a newer format, a missing
  // file, and text trailing the JSON.
  const Case cases[] = {
      {file("New.qx", show_json("[]", 2)),
       "This show was saved by a newer version of Tavrin (format 2). Update Tavrin to open it."},
      {app_.files() / "none.qx", "Could not open the show: No such file or directory"},
      {file("Bad.qx", show_json("[]") + "x"), "That file is not a Tavrin show: trailing characters at line 1 column "},
  };
  for (const auto& c : cases) EXPECT_THAT(app_.rejected("open_show", {{"path", c.path.string()}}), ::testing::StartsWith(c.message));
  // A failed open emits no events, leaves desk.json untouched and keeps the open show.
  EXPECT_EQ(app_.shell().events().size(), events_before);
  EXPECT_EQ(test::read_text_file(app_.desk_json()), desk_json);
  EXPECT_EQ(app_.ok("show_state").dump(), desk_before);
}

// A show is open and the restart cursor is reset before new_show runs.
TEST_F(ShowCommands, NewShowClearsTheRackAndKeepsTheDeskWideSettings) {
  app_.ok("save_show", {{"path", (app_.files() / "Old").string()}});
  const desk::Desk before = app_.desk();
  restarted_slots();
  EXPECT_EQ(app_.ok("new_show"), json::parse(R"({"name":"Untitled","path":null,"dirty":false})"));
  const desk::Desk after = app_.desk();
  // The channels become the default rack and the camera state is cleared, while every desk-wide
  // setting is kept.
  EXPECT_EQ(after.channels, desk::build_default_channels());
  EXPECT_FALSE(after.cameraState);
  EXPECT_EQ(after.viewMode, before.viewMode);
  EXPECT_EQ(after.tally, before.tally);
  EXPECT_EQ(after.midiMap, before.midiMap);
  EXPECT_EQ(after.speeds, before.speeds);
  EXPECT_EQ(after.control, before.control);
  EXPECT_EQ(after.presetTrackingDelay, before.presetTrackingDelay);
  // All eight slots restart, and the last two events are the reload and the new show state.
  EXPECT_EQ(restarted_slots().size(), 8u);
  const auto names = app_.event_names();
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"desk-reloaded", "show-state"}));
  // The path is cleared too, so a plain save is rejected again.
  EXPECT_EQ(app_.rejected("save_show"), "No show file yet \u2014 use Save Show As.");
}

// Save, clear, then reopen; the only difference from the original desk is the channel password.
TEST_F(ShowCommands, ASavedShowOpensAsTheSameDeskLessItsPasswords) {
  const desk::Desk before = app_.desk();
  const fs::path path = app_.files() / "Round.qx";
  app_.ok("save_show", {{"path", path.string()}});
  app_.ok("new_show");
  app_.ok("open_show", {{"path", path.string()}});
  desk::Desk expected = before;
  // Slot 1 holds the channel with id 2, whose password the show file leaves out.
  expected.channels[1].password.clear();
  EXPECT_EQ(app_.desk(), expected);  // an "obs" source keeps its password
}

// Two opens race in each of ten rounds; whichever finishes last, the desk, the runtime config,
// desk.json and the show name must agree.
TEST_F(ShowCommands, ConcurrentOpensLeaveOneDeskEverywhere) {
  const fs::path a = file("A.qx", show_json("[" + show_channel(1, "from A", "10.0.0.1", true) + "]"));
  const fs::path b = file("B.qx", show_json("[" + show_channel(1, "from B", "10.0.0.2", true) + "]"));
  for (int round = 0; round < 10; ++round) {
    auto first = std::async(std::launch::async, [&] { return app_.call("open_show", {{"path", a.string()}}); });
    auto second = std::async(std::launch::async, [&] { return app_.call("open_show", {{"path", b.string()}}); });
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    const desk::Desk desk = app_.desk();
    EXPECT_EQ(app_.runtime_config(0), desk.channels[0]);
    EXPECT_EQ(desk::deserialize_desk(test::read_text_file(app_.desk_json()))->channels[0].name, desk.channels[0].name);
    // The show name must be the one of the file whose channel is now in slot 0.
    EXPECT_EQ(app_.ok("show_state")["name"], desk.channels[0].name == "from A" ? "A" : "B");
  }
}

// The last command-line argument names a show file that does not exist.
TEST(LaunchShow, AShowNamedOnTheCommandLineOpensAfterStartUp) {
  test::CommandApp app;
  const fs::path missing = app.files() / "gone.qx";
  // With a one-hour delay no open has run yet when start returns.
  app.set_launch_show_delay(std::chrono::hours(1));
  app.start({"tavrin", "--flag", missing.string()});
  EXPECT_TRUE(app.shell().events_named("show-error").empty()) << "start-up does not wait for the show";

  // A second app with a 10 ms delay must report the missing file exactly once, as a "show-error"
  // event.
  test::CommandApp soon;
  soon.set_launch_show_delay(std::chrono::milliseconds(10));
  soon.start({"tavrin", "--flag", missing.string()});
  ASSERT_TRUE(test::eventually([&] { return !soon.shell().events_named("show-error").empty(); }));
  const auto errors = soon.shell().events_named("show-error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].payload, "Could not open the show: No such file or directory");
}

// Three enabled channels point at local ports with nothing listening; slot 1 uses username and
// password.
class ApplyDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.write_desk_json(R"({"channels":[
      {"id":1,"host":"127.0.0.1","port":9,"isEnabled":true,"protocolKind":"genericVisca"},
      {"id":2,"host":"127.0.0.2","port":9,"isEnabled":true,"protocolKind":"panasonicHcRop","username":"u","password":"p"},
      {"id":3,"host":"127.0.0.3","port":9,"isEnabled":true}]})");
    app_.start();
    // Start-up connects the three channels one after another. Nothing listens
    // at their ports: their sessions fail and retry on their own meanwhile.
    auto connecting = [&] {
      std::set<std::size_t> slots;
      for (const auto& event : app_.shell().events_named("channel-state"))
        if (event.payload["state"]["status"] == "connecting") slots.insert(event.payload["index"].get<std::size_t>());
      return slots.size();
    };
    // Polls up to 500 times 10 ms for all three slots to report "connecting".
    for (int i = 0; i < 500 && connecting() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(connecting(), 3u);
  }

  // Applies the desk changed by `change`, without full reconnect; gives the
  // slots that were restarted (published offline) and those started again
  // (connecting after their offline; a failed session's own retry is not a
  // start).
  std::pair<std::set<std::size_t>, std::set<std::size_t>> apply(const std::function<void(desk::Desk&)>& change) {
    // Changes a copy of the current desk and applies it while holding the desk_apply lock, as the
    // commands do.
    desk::Desk desk = app_.desk();
    change(desk);
    const auto before = app_.shell().events_named("channel-state").size();
    app_.run([](app::AppState& state, desk::Desk d) -> boost::asio::awaitable<void> {
      auto held = co_await state.desk_apply.lock();
      co_await app::apply_desk_to_channels(state, std::move(d), false, held);
    }(app_.state(), desk));
    // The stored desk is the normalized form of the input, so padded hosts come back trimmed.
    EXPECT_EQ(app_.desk(), desk::normalize_desk_channels(desk));
    const auto events = app_.shell().events_named("channel-state");
    std::pair<std::set<std::size_t>, std::set<std::size_t>> out;
    // A slot counts as started only if "connecting" follows its own "offline" in this apply.
    for (std::size_t i = before; i < events.size(); ++i) {
      const auto index = events[i].payload["index"].get<std::size_t>();
      const auto& status = events[i].payload["state"]["status"];
      if (status == "offline") out.first.insert(index);
      if (status == "connecting" && out.first.contains(index)) out.second.insert(index);
    }
    return out;
  }

  test::CommandApp app_;
};

// The cases run in order on one app, so each starts from the desk left by the case before;
// "switched on" depends on "switched off".
TEST_F(ApplyDesk, RestartsOnlyTheChannelsWhoseConnectionChanged) {
  using Slots = std::set<std::size_t>;
  using Change = std::function<void(desk::Desk&)>;
  // Each case is a label, the edit, the slots expected stopped and the slots expected started.
  const std::vector<std::tuple<const char*, Change, Slots, Slots>> cases = {
      {"host padded, name, password, presets", [](desk::Desk& d) {
         d.channels[0].host = " 127.0.0.1\t";
         d.channels[0].name = "renamed";
         d.channels[0].password = "new";
         d.channels[0].presetStored = {1};
       }, {}, {}},
      {"port", [](desk::Desk& d) { d.channels[0].port = 1; }, {0}, {0}},
      {"transport", [](desk::Desk& d) { d.channels[0].viscaTransport = desk::ViscaTransport::RawTCP; }, {0}, {0}},
      {"protocol", [](desk::Desk& d) { d.channels[2].protocolKind = desk::ProtocolKind::Onvif; }, {2}, {2}},
      {"camcorder user", [](desk::Desk& d) { d.channels[1].username = "v"; }, {}, {}},
      {"camcorder password", [](desk::Desk& d) { d.channels[1].password = "q"; }, {}, {}},
      {"switched off", [](desk::Desk& d) { d.channels[2].isEnabled = false; }, {2}, {}},
      {"switched on", [](desk::Desk& d) { d.channels[2].isEnabled = true; }, {2}, {2}},
  };
  // Structured bindings give each case's label, used in the failure message.
  for (const auto& [what, change, stopped, started] : cases) {
    const auto [was_stopped, was_started] = apply(change);
    EXPECT_EQ(was_stopped, stopped) << what;
    EXPECT_EQ(was_started, started) << what;
  }
  // After all the edits, every slot's runtime config matches the desk.
  for (std::size_t slot = 0; slot < 8; ++slot) EXPECT_EQ(app_.runtime_config(slot), app_.desk().channels[slot]);
}

}  // namespace
}  // namespace tavrin::commands
