/*
 * Runs setup_application on a test app, with XDG_CONFIG_HOME and XDG_DATA_HOME pointing at
 * temporary folders, and then inspects the AppState it registers. The tests cover the default desk
 * and fresh state when nothing is on disk, and how desk.json and recording.json are read, ignored
 * or left in place. They also cover the log location, the per-channel runtimes, a menu failure
 * that stops start-up, and how channel state and tally reach the windows and the control server's
 * notice queue. Guarded state is read inside coroutines run on the app's executor, because its
 * locks are taken with co_await.
 */
#include "app/setup.hpp"

#include "app/app_state.hpp"
#include "channel/runtime/state_publication.hpp"
#include "core/app_log.hpp"
#include "platform/data_folders.hpp"
#include "support/channel_strand.hpp"
#include "support/eventually.hpp"
#include "support/run_async.hpp"
#include "support/scoped_env.hpp"
#include "support/test_app.hpp"
#include "support/test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <list>
#include <thread>

#include <fstream>

namespace tavrin::app {
namespace {

// Collects the names of every recorded event, in order, to check which events set-up sent.
std::vector<std::string> event_names(const test::RecordingShell& shell) {
  std::vector<std::string> names;
  for (const auto& event : shell.events()) names.push_back(event.name);
  return names;
}

using test::eventually;


namespace fs = std::filesystem;

class Setup : public ::testing::Test {
 protected:
  // The application's own folder under the temporary config folder, where set-up looks for
  // desk.json and recording.json.
  fs::path app_folder() const { return config_.path() / platform::kAppIdentifier; }

  void write_config_file(const std::string& name, std::string_view text) {
    fs::create_directories(app_folder());
    // Binary mode writes the text byte for byte, so byte order marks and broken content reach
    // set-up unchanged.
    std::ofstream(app_folder() / name, std::ios::binary) << text;
  }

  std::shared_ptr<AppState> run_setup(std::vector<std::string> arguments = {"tavrin"}) {
    auto done = setup_application(app_.handle(), arguments);
    // A failed set-up is only reported here; the pointer returned is whatever the app registered,
    // possibly null.
    EXPECT_TRUE(done) << done.error();
    return app_.states->get();
  }

  desk::Desk desk_of(AppState& state) {
    // The desk sits behind an async lock, so the copy is taken inside a coroutine that is run to
    // completion on the app's executor.
    return test::run_async(app_.runtime.executor(), [&]() -> boost::asio::awaitable<desk::Desk> {
      auto desk = co_await state.desk.lock();
      co_return *desk;
    }());
  }

  // Members are destroyed in reverse order: the app ends first, then each environment variable is
  // put back, and the temporary folders are removed last.
  test::TempDir config_;
  test::TempDir data_;
  test::ScopedEnv config_env_{"XDG_CONFIG_HOME", config_.path().string()};
  test::ScopedEnv data_env_{"XDG_DATA_HOME", data_.path().string()};
  // A test's own changes to the environment, put back only once the
  // application's threads, which read it, have ended.
  std::list<test::ScopedEnv> env_changes_;
  test::TestApp app_;
};

TEST_F(Setup, EmptyConfigFolderGivesTheDefaultDeskAndWritesNothing) {
  auto state = run_setup();
  ASSERT_TRUE(state);
  // Set-up installs the menu exactly once.
  EXPECT_EQ(app_.shell->menus_installed(), 1);

  const desk::Desk desk = desk_of(*state);
  EXPECT_EQ(desk, desk::desk_default());
  ASSERT_EQ(desk.channels.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(desk.channels[i].id, i + 1);
    EXPECT_EQ(desk.channels[i].name, "CAM " + std::to_string(i + 1));
  }
  EXPECT_FALSE(fs::exists(app_folder())) << "set-up writes no desk.json or recording.json";
  // The logs folder under the data folder is created even on a first run.
  EXPECT_TRUE(fs::is_directory(data_.path() / platform::kAppIdentifier / "logs"));
  EXPECT_EQ(event_names(*app_.shell), std::vector<std::string>{"tally"}) << "only the tally hub's first state";
  EXPECT_EQ(app_.shell->events_named("tally")[0].text, R"({"status":"Off","states":{},"discoveredRelvo":[]})");

  EXPECT_EQ(state->desk_file.path(), app_folder() / "desk.json");
  EXPECT_EQ(state->recorder->settings_path(), app_folder() / "recording.json");
  EXPECT_EQ(state->recorder->snapshot_settings(), ndi::RecordingConfig{});
  EXPECT_EQ(state->tally_hub->get_tally_snapshot(), (tally::TallySnapshot{"Off", {}, {}}));
  // A fresh state selects channel 0 and starts with the panel unlocked.
  EXPECT_EQ(state->selected_channel.load(), 0u);
  EXPECT_FALSE(state->panel_locked.load());
  EXPECT_TRUE(state->ndi_engine->channel_source_lister());
  EXPECT_TRUE(state->http_client);

  // The fresh values: no motion, nothing read from any camera, no stream change.
  test::run_async(app_.runtime.executor(), [&]() -> boost::asio::awaitable<void> {
    // Each guarded slot is locked in turn within one coroutine, and the per-channel slot arrays
    // must hold no value at all.
    EXPECT_EQ(*co_await state->input_motion.lock(), InputAxisState{});
    const auto absent = [](const auto& slots) {
      return std::ranges::none_of(slots, [](const auto& slot) { return slot.has_value(); });
    };
    EXPECT_TRUE(absent(*co_await state->audio_states.lock()));
    EXPECT_TRUE(absent(*co_await state->stream_states.lock()));
    EXPECT_TRUE(absent(*co_await state->link_states.lock()));
  }());
  // No channel starts with a stream change in progress.
  for (std::size_t i = 0; i < kChannelCount; ++i) EXPECT_FALSE(state->stream_change_busy.busy(i));
}

TEST_F(Setup, PointsTheApplicationLogAtTheLogsFolder) {
  ASSERT_TRUE(run_setup());
  core::log_warning("a line for the application log");
  std::ifstream in(data_.path() / platform::kAppIdentifier / "logs" / "tavrin.log", std::ios::binary);
  // The log line is the level word, a space, the text and a newline.
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(in), {}), ::testing::HasSubstr("warning a line for the application log\n"));
}

TEST_F(Setup, RuntimesHoldTheirIndexAndACopyOfTheirChannel) {
  // Only the second channel is given; the other seven are filled in, and every runtime still gets
  // a copy of its own channel.
  write_config_file("desk.json", R"({"channels":[{"id":2,"name":"Wide","host":"10.0.0.2","port":1259}]})");
  auto state = run_setup();
  ASSERT_TRUE(state);
  ASSERT_EQ(state->channels.size(), 8u);
  const desk::Desk desk = desk_of(*state);
  for (std::size_t i = 0; i < 8; ++i) {
    auto& runtime = *state->channels[i];
    EXPECT_EQ(runtime.index, i);
    // A runtime's config is read on that channel's strand.
    auto config =
        test::on_channel_strand(state->channels[i], [](channel::ChannelRuntime& runtime) { return runtime.config; });
    EXPECT_EQ(config, desk.channels[i]);
  }
  EXPECT_EQ(desk.channels[1].name, "Wide");
}

TEST_F(Setup, BadDeskJsonGivesTheDefaultDeskSilently) {
  // Broken JSON, trailing text, an empty file and a top-level array each fall back to the default
  // desk. A separate TestApp for each text keeps the events and states apart, while the config
  // folder is shared.
  for (const char* text : {R"({"channels":[}")", R"({"viewMode":"eight"} trailing)", "", "[1,2,3]"}) {
    test::TestApp app;
    write_config_file("desk.json", text);
    ASSERT_TRUE(setup_application(app.handle(), std::vector<std::string>{"tavrin"}));
    auto state = app.states->get();
    ASSERT_TRUE(state);
    auto desk = test::run_async(app.runtime.executor(), [&]() -> boost::asio::awaitable<desk::Desk> {
      auto guard = co_await state->desk.lock();
      co_return *guard;
    }());
    EXPECT_EQ(desk, desk::desk_default()) << text;
    // A bad file adds no event of its own; only the tally's first state is sent.
    EXPECT_EQ(event_names(*app.shell), std::vector<std::string>{"tally"}) << text;
    std::ifstream in(app_folder() / "desk.json", std::ios::binary);
    // Set-up does not rewrite the bad file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << "left as it was";
  }
}

TEST_F(Setup, DeskJsonAfterByteOrderMarksIsRead) {
  // Two byte order marks in a row are skipped before the JSON starts.
  write_config_file("desk.json", "\xEF\xBB\xBF\xEF\xBB\xBF{\"viewMode\":\"ndi\"}");
  auto state = run_setup();
  ASSERT_TRUE(state);
  EXPECT_EQ(desk_of(*state).viewMode, "ndi");
}

TEST_F(Setup, RecordingSettingsAreReadAndSanitised) {
  // The folder's blanks are trimmed, a frame rate of 24 comes back as 25, and the one-element
  // armed list is padded with false to eight channels.
  write_config_file("recording.json", R"({"folderA":"  /mnt/rec ","frameRate":24,"armed":[true]})");
  auto state = run_setup();
  ASSERT_TRUE(state);
  const ndi::RecordingConfig settings = state->recorder->snapshot_settings();
  EXPECT_EQ(settings.folderA, "/mnt/rec");
  EXPECT_EQ(settings.frameRate, 25u);
  EXPECT_EQ(settings.armed, (std::vector<bool>{true, false, false, false, false, false, false, false}));
}

TEST_F(Setup, RecordingJsonWithAByteOrderMarkGivesTheDefaults) {
  // Unlike desk.json, a byte order mark makes this file unreadable, so frame rate 50 is not taken
  // and every setting is the default.
  write_config_file("recording.json", "\xEF\xBB\xBF{\"frameRate\":50}");
  auto state = run_setup();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->recorder->snapshot_settings(), ndi::RecordingConfig{});
  EXPECT_TRUE(fs::exists(app_folder() / "recording.json")) << "kept until the next change";
}

TEST_F(Setup, WithoutARoamingFolderNothingHasAPath) {
  // Both removals stay in env_changes_, so they are undone only after the app's threads end; with
  // no config folder, no file path is set.
  env_changes_.emplace_back("XDG_CONFIG_HOME", std::nullopt);
  env_changes_.emplace_back("HOME", std::nullopt);
  auto state = run_setup();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->desk_file.path(), std::nullopt);
  EXPECT_EQ(state->recorder->settings_path(), std::nullopt);
  EXPECT_EQ(desk_of(*state), desk::desk_default());
}

TEST_F(Setup, AMenuThatCannotBeInstalledStopsStartUp) {
  // The menu install fails with this text, which set-up returns as its error before any state is
  // registered.
  app_.shell->fail_menu("no menu bar");
  auto done = setup_application(app_.handle(), std::vector<std::string>{"tavrin"});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "no menu bar");
  EXPECT_FALSE(app_.states->get());
}

TEST_F(Setup, ARegisteredStateIsKept) {
  auto first = run_setup();
  ASSERT_TRUE(first);
  // A second set-up succeeds, but the state the first one registered stays in place.
  ASSERT_TRUE(setup_application(app_.handle(), std::vector<std::string>{"tavrin"}));
  EXPECT_EQ(app_.states->get(), first);
}

TEST_F(Setup, ChannelsPublishToEveryWindowAndTheControlPort) {
  auto state = run_setup();
  ASSERT_TRUE(state);
  // The tally hub's first state has already queued AllChannelsChanged, so it is popped before the
  // channel notice is checked.
  EXPECT_EQ(state->control_server->notices->try_pop(), control::UpdateNotice(control::AllChannelsChanged{}))
      << "the tally hub's first state";
  // Publishing on channel 3's strand must reach both the shell event and the notice queue through
  // the emitter that set-up wired in.
  test::on_channel_strand(state->channels[3],
                          [](channel::ChannelRuntime& runtime) { channel::publish_channel_state(runtime); });
  const auto events = app_.shell->events_named("channel-state");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "{\"index\":3,\"state\":" + channel::serialize_channel_state({}) + "}");
  EXPECT_EQ(state->control_server->notices->try_pop(), control::UpdateNotice(control::ChannelChanged{3}));
}

TEST_F(Setup, EnabledChannelsWithAHostConnectAndTheDeskTallyStarts) {
  // Channel 1 is enabled with a host, channel 2 is disabled and channel 3's host is blank; the
  // tally points at vMix on the local machine.
  write_config_file("desk.json", R"x({"channels":[)x"
                                 R"x({"id":1,"name":"A","host":"127.0.0.1","port":9,"isEnabled":true},)x"
                                 R"x({"id":2,"name":"B","host":"127.0.0.2","port":9,"isEnabled":false},)x"
                                 R"x({"id":3,"name":"C","host":"  ","port":1,"isEnabled":true}],)x"
                                 R"x("tally":{"kind":"vMix","host":"127.0.0.1","port":8099,"password":""}})x");
  auto state = run_setup();
  ASSERT_TRUE(state);
  auto statuses = [&] {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& event : app_.shell->events_named("channel-state"))
      out.emplace_back(event.payload["index"].get<int>(), event.payload["state"]["status"].get<std::string>());
    return out;
  };
  // Connecting happens on other threads, so the test waits until at least two channel-state events
  // have arrived.
  ASSERT_TRUE(eventually([&] { return statuses().size() >= 2; }));
  // Nothing listens at the port: channel 1's attempt fails on its own after.
  const auto first = statuses();
  EXPECT_EQ(std::vector(first.begin(), first.begin() + 2),
            (std::vector<std::pair<int, std::string>>{{0, "offline"}, {0, "connecting"}}));
  // Every channel-state event so far belongs to channel 0, so the disabled channel and the one
  // with a blank host have not published.
  EXPECT_TRUE(std::ranges::all_of(first, [](const auto& s) { return s.first == 0; }));
  // The first tally event already shows the hub connecting.
  EXPECT_EQ(app_.shell->events_named("tally").front().payload["status"], "Connecting…");
}

TEST_F(Setup, NdiEngineListsTheDeskChannels) {
  write_config_file("desk.json", R"x({"channels":[{"id":1,"name":"A","host":" 127.0.0.1 ","port":9,"isEnabled":true,)x"
                                 R"x("ndiSource":"CAM1 (Main)"}]})x");
  auto state = run_setup();
  ASSERT_TRUE(state);
  auto lister = state->ndi_engine->channel_source_lister();
  const auto entries = test::run_async(app_.runtime.executor(), lister());
  ASSERT_EQ(entries.size(), 8u);
  // The host is listed exactly as stored in the file, surrounding blanks included.
  EXPECT_EQ(entries[0], (ndi::ChannelSourceEntry{" 127.0.0.1 ", "CAM1 (Main)", true}));
  // Channels missing from the file are listed with an empty host, an empty source and false.
  EXPECT_EQ(entries[7], (ndi::ChannelSourceEntry{"", "", false}));
}

}  // namespace
}  // namespace tavrin::app
