// A whole application for command tests: its own configuration folders, set-up
// run with chosen arguments, every command registered, calls that wait for
// their one reply, and the shared state to look into.
#pragma once
#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "commands/control_port.hpp"
#include "commands/midi_input_worker.hpp"
#include "commands/register_commands.hpp"
#include "platform/data_folders.hpp"
#include "platform/midi_ports.hpp"
#include "support/channel_strand.hpp"
#include "support/run_async.hpp"
#include "support/scoped_env.hpp"
#include "support/test_app.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace tavrin::test {

class CommandApp {
 public:
  CommandApp() { commands::register_commands(dispatcher_); }
  // The application's tasks (the MIDI input worker among them, which holds
  // the shared state) end while everything they use still exists.
  ~CommandApp() { app::shut_down(app_.handle(), std::chrono::seconds(5)); }

  std::filesystem::path app_folder() const { return config_.path() / platform::kAppIdentifier; }
  std::filesystem::path desk_json() const { return app_folder() / "desk.json"; }
  // A folder for the test's own files.
  const std::filesystem::path& files() const { return files_.path(); }

  // Writes desk.json before start().
  void write_desk_json(const std::string& text) {
    std::filesystem::create_directories(app_folder());
    write_text_file(desk_json(), text);
  }

  // The NDI engine's options and the strip meters' waits, before start().
  void set_ndi_options(ndi::NdiEngineOptions ndi, ndi::MeterTiming meters = {}) {
    ndi_options_ = std::move(ndi);
    meter_timing_ = std::move(meters);
  }

  // The camera feature monitors set-up starts, before start() (none: not started).
  using StateTask = std::function<boost::asio::awaitable<void>(std::shared_ptr<app::AppState>)>;
  void set_monitors(StateTask stream_audio, StateTask link) {
    stream_audio_monitor_ = std::move(stream_audio);
    link_monitor_ = std::move(link);
  }

  // How long after start() a show named on the command line opens.
  void set_launch_show_delay(std::chrono::nanoseconds delay) { launch_show_delay_ = delay; }

  // Starts the application. The tally hub's first state, which start-up sends,
  // and start-up's notices are set aside, so tests see what their commands send.
  // With `control_port` the control port starts from desk.json's settings.
  void start(std::vector<std::string> arguments = {"tavrin"}, channel::ChannelTiming channel_timing = {},
             std::shared_ptr<platform::MidiPorts> midi_ports = nullptr, bool control_port = false,
             ndi::RecorderOptions recorder = {}) {
    app::SetupOptions options{.midi_input = commands::run_midi_input_worker,
                              .channel_timing = channel_timing,
                              .launch_show_delay = launch_show_delay_,
                              .midi_ports = std::move(midi_ports),
                              .recorder = std::move(recorder),
                              .ndi = ndi_options_,
                              .meter_timing = meter_timing_};
    if (control_port) options.control_server = commands::run_control_server_task;
    options.stream_audio_monitor = stream_audio_monitor_;
    options.link_monitor = link_monitor_;
    auto done = app::setup_application(app_.handle(), arguments, options);
    ASSERT_TRUE(done) << done.error();
    app_.shell->forget("tally");
    notices();
  }

  // Dispatches one command; its reply comes through the future.
  std::future<core::Result<std::string>> call_async(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto promise = std::make_shared<std::promise<core::Result<std::string>>>();
    auto reply = promise->get_future();
    EXPECT_TRUE(dispatcher_.dispatch(
        {std::move(command), app::read_command_args(args.dump()),
         [promise](core::Result<std::string> r) { promise->set_value(r); }}));
    return reply;
  }

  // The reply of one command: its JSON text or its rejection.
  core::Result<std::string> call(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call_async(std::move(command), std::move(args));
    EXPECT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return reply.get();
  }

  // The reply parsed, for a command that must succeed.
  nlohmann::json ok(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(command, std::move(args));
    EXPECT_TRUE(reply) << command << ": " << reply.error();
    return reply ? nlohmann::json::parse(*reply) : nlohmann::json();
  }

  // The rejection text, for a command that must fail.
  std::string rejected(std::string command, nlohmann::json args = nlohmann::json::object()) {
    auto reply = call(command, std::move(args));
    EXPECT_FALSE(reply) << command << " replied " << *reply;
    return reply ? std::string() : reply.error();
  }

  app::AppState& state() { return *app_.states->get(); }
  RecordingShell& shell() { return *app_.shell; }
  core::Runtime& runtime() { return app_.runtime; }
  app::AppHandle handle() { return app_.handle(); }

  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return run_async(app_.runtime.executor(), std::move(task));
  }

  desk::Desk desk() {
    return run([](app::AppState& s) -> boost::asio::awaitable<desk::Desk> {
      auto desk = co_await s.desk.lock();
      co_return *desk;
    }(state()));
  }

  desk::ChannelConfig runtime_config(std::size_t slot) {
    return on_channel_strand(state().channels[slot], [](channel::ChannelRuntime& runtime) { return runtime.config; });
  }

  // Every update notice queued so far, taken off the queue.
  std::vector<control::UpdateNotice> notices() {
    std::vector<control::UpdateNotice> out;
    while (auto notice = state().control_server->notices->try_pop()) out.push_back(*notice);
    return out;
  }

  // The names of the events sent so far, in order, without "channel-state".
  std::vector<std::string> event_names() const {
    std::vector<std::string> out;
    for (const auto& event : app_.shell->events())
      if (event.name != "channel-state") out.push_back(event.name);
    return out;
  }

 private:
  TempDir config_;
  TempDir data_;
  TempDir files_;
  ScopedEnv config_env_{"XDG_CONFIG_HOME", config_.path().string()};
  ScopedEnv data_env_{"XDG_DATA_HOME", data_.path().string()};
  TestApp app_;
  app::Dispatcher dispatcher_{app_.handle()};
  std::chrono::nanoseconds launch_show_delay_ = app::SetupOptions{}.launch_show_delay;
  ndi::NdiEngineOptions ndi_options_;
  ndi::MeterTiming meter_timing_;
  StateTask stream_audio_monitor_;
  StateTask link_monitor_;
};

}  // namespace tavrin::test
