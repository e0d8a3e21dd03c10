#include "app/setup.hpp"

#include "app/app_state.hpp"
#include "app/emitters.hpp"
#include "app/launch_show.hpp"
#include "app/show_loading.hpp"
#include "channel/channel.hpp"
#include "core/app_log.hpp"
#include "core/runtime.hpp"
#include "desk/desk_file.hpp"
#include "ndi/meters/audio_meters.hpp"
#include "ndi/ndi_log.hpp"
#include "platform/data_folders.hpp"
#include "platform/program_folder.hpp"

#include <system_error>

namespace tavrin::app {

core::Result<void> setup_application(const AppHandle& app, std::span<const std::string> arguments,
                                     const SetupOptions& options) {
  // The native menu and its handler.
  if (auto menu = app.shell->install_menu(); !menu) return menu;

  // The application's log, before anything is read that may have to report.
  if (auto log_path = platform::app_log_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(log_path->parent_path(), ignored);
    core::app_log().set_path(*log_path);
  }

  // The working desk, normalised to eight channels; never written back here.
  auto desk_path = platform::desk_json_path();
  auto working = desk::read_working_desk(desk_path);

  auto control_server = std::make_shared<control::ControlServerState>();

  // One emitter and one notifier for all channels.
  auto channel_emitter = make_channel_state_emitter(app.shell, control_server);
  auto recording_stopped = make_recording_stopped_notifier(app.shell);
  std::vector<std::shared_ptr<channel::ChannelRuntime>> channels;
  for (std::size_t i = 0; i < working.desk.channels.size(); ++i) {
    channels.push_back(channel::make_channel(app.runtime->executor(), i,
                                             desk::clone_channel_config(working.desk.channels[i]), channel_emitter,
                                             recording_stopped, options.channel_timing));
    app.tasks->adopt(channel::channel_tasks(*channels.back()));
  }

  // Enabled channels start connecting now, while set-up goes on.
  app.spawn(channel::auto_connect_channels(channels));

  auto tally_hub =
      std::make_shared<tally::TallyHub>(app.runtime->executor(), make_tally_emitter(app.shell, control_server));

  auto midi_queue = std::make_shared<MidiQueue>();
  auto midi_state =
      std::make_shared<midi::MidiInputState>(make_midi_message_sink(midi_queue), make_midi_learned_emitter(app.shell),
                                             make_midi_status_emitter(app.shell), options.midi_ports);

  const desk::TallyConfig desk_tally = working.desk.tally;

  // The shared log keeps the first path it is given.
  if (auto log_path = platform::ndi_log_path()) {
    std::error_code ignored;
    std::filesystem::create_directories(log_path->parent_path(), ignored);
    ndi::shared_ndi_log().set_path(*log_path);
  }

  ndi::NdiEngineOptions ndi_options = options.ndi;
  if (!ndi_options.page_channels) ndi_options.page_channels = std::dynamic_pointer_cast<core::PageChannelSink>(app.shell);
  auto ndi_engine = std::make_shared<ndi::NdiEngine>(app.shell, std::chrono::steady_clock::now(), std::move(ndi_options));
  // The preview's status task belongs to the application's task group.
  ndi_engine->set_task_group(app.tasks, app.runtime->executor());

  auto recording_path = platform::recording_json_path();
  auto recording = ndi::load_recording_config(recording_path);
  ndi::RecorderOptions recorder_options = options.recorder;
  if (!recorder_options.program_search.program_folder)
    recorder_options.program_search.program_folder = platform::program_folder();
  recorder_options.tasks = app.tasks;
  recorder_options.executor = app.runtime->executor();
  auto recorder = std::make_shared<ndi::NdiRecorder>(app.shell, recording_path, ndi_engine,
                                                     make_desk_notice(control_server), std::move(recording.config),
                                                     std::move(recording.unreadable), std::move(recorder_options));

  auto state = std::make_shared<AppState>(AppState::Inputs{
      .app_handle = app,
      .channels = std::move(channels),
      .desk_path = std::move(desk_path),
      .desk_unreadable = std::move(working.unreadable),
      .tally_hub = std::move(tally_hub),
      .midi_state = midi_state,
      .control_server = std::move(control_server),
      .ndi_engine = ndi_engine,
      .recorder = std::move(recorder),
      .http_client = std::make_shared<net::HttpClient>(),
      .desk = std::move(working.desk),
  });

  ndi_engine->set_channel_source_lister(make_channel_source_lister(state));

  // The strip meters listen for audio whenever the NDI layout is not open.
  app.spawn(ndi::run_meters_task(ndi_engine, std::make_shared<ndi::MeterSet>(), app.runtime->blocking(),
                                 options.meter_timing));

  // The control port starts listening.
  if (options.control_server) app.spawn(options.control_server(state));

  // The camera feature monitors keep the reading caches current.
  if (options.stream_audio_monitor) app.spawn(options.stream_audio_monitor(state));
  if (options.link_monitor) app.spawn(options.link_monitor(state));

  // A show named on the command line opens a little later; nothing waits for it.
  if (auto show = find_launch_show(arguments))
    app.spawn(open_launch_show_task(state, *show, options.launch_show_delay));

  // The one task that takes MIDI messages off the queue.
  if (options.midi_input) app.spawn(options.midi_input(state, midi_queue));

  // The desk's tally settings take effect; applying returns at once, so it
  // runs here rather than as a task of its own.
  state->tally_hub->apply_tally_config(desk_tally);

  // The first MIDI port scan runs here; the watcher thread scans from then on.
  midi::start_midi_input(state->midi_state, state->midi_watcher);

  // Commands reach the shared state from here on.
  app.states->put(std::move(state));
  return {};
}

}  // namespace tavrin::app
