// The process entry: runs the desktop application over the core.
#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "commands/control_port.hpp"
#include "commands/link_monitor.hpp"
#include "commands/midi_input_worker.hpp"
#include "commands/register_commands.hpp"
#include "commands/stream_audio_monitor.hpp"
#include "core/runtime.hpp"
#include "app/show_loading.hpp"
#include "platform/rtmidi_ports.hpp"
#include "shell/build_folder.hpp"
#include "shell/run_application.hpp"

#include "core/app_log.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// MIDI input reads ALSA's sequencer; TAVRIN_MIDI_API=jack makes it read a
// JACK server's ports instead, the MIDI system the tests can run anywhere.
tavrin::platform::MidiApi midi_api() {
  const char* chosen = std::getenv("TAVRIN_MIDI_API");
  return chosen && std::string_view(chosen) == "jack" ? tavrin::platform::MidiApi::Jack
                                                      : tavrin::platform::MidiApi::Alsa;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrin;
  const std::vector<std::string> arguments(argv, argv + argc);
  core::Runtime runtime;
  const app::AppHandle handle_base{nullptr, &runtime, std::make_shared<app::StateRegistry>()};
  // Made by the set-up hook, which runs before any page call is delivered.
  std::unique_ptr<app::Dispatcher> dispatcher;
  return shell::run_application(argc, argv, {
      .invoke_handler = [&](app::Invocation invocation) {
        return dispatcher && dispatcher->dispatch(std::move(invocation));
      },
      .setup = [&](app::Shell& shell) -> core::Result<void> {
        app::AppHandle handle = handle_base;
        handle.shell = std::shared_ptr<app::Shell>(&shell, [](app::Shell*) {});
        dispatcher = std::make_unique<app::Dispatcher>(handle);
        commands::register_commands(*dispatcher);
        app::SetupOptions options{.midi_input = commands::run_midi_input_worker,
                                  .control_server = commands::run_control_server_task,
                                  .stream_audio_monitor = [](std::shared_ptr<app::AppState> state) {
                                    return commands::run_stream_audio_monitor_task(std::move(state));
                                  },
                                  .link_monitor = [](std::shared_ptr<app::AppState> state) {
                                    return commands::run_link_monitor_task(std::move(state));
                                  },
                                  .midi_ports = platform::make_rtmidi_ports(midi_api())};
        options.recorder.program_search.vendor_folder = shell::project_folder() / "vendor" / "ndi";
        return app::setup_application(handle, arguments, options);
      },
      .hooks = {
          .open_show = [&](std::string path) {
            auto state = handle_base.states->get();
            if (!state) {
              core::log_warning("cannot open " + path + " before start-up has finished");
              return;
            }
            handle_base.spawn(app::open_show_or_report(std::move(state), std::move(path)));
          },
          // The exit event: every NDI recording finishes its files first
          // (the wait is the sessions' own, up to 10 s each), then the
          // application's tasks end and the runtime stops while the windows
          // still exist, so no task outlives the shell.
          .on_exit = [&handle_base] { app::shut_down(handle_base); },
      },
  });
}
