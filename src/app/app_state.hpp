// The shared application state: the one object through which commands,
// background tasks and callbacks reach the system's live state. Created once
// by set-up, registered with the shell, and kept until the process ends.
#pragma once
#include "app/app_handle.hpp"
#include "app/input_motion_state.hpp"
#include "app/stream_change_flags.hpp"
#include "camera/readings.hpp"
#include "channel/channel.hpp"
#include "control/control_server_state.hpp"
#include "core/async_mutex.hpp"
#include "desk/desk.hpp"
#include "desk/desk_file.hpp"
#include "desk/show_state.hpp"
#include "midi/midi_input_state.hpp"
#include "midi/midi_watcher.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_recorder.hpp"
#include "net/http_client.hpp"
#include "tally/tally_hub.hpp"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin::app {

inline constexpr std::size_t kChannelCount = 8;

// One optional reading per channel slot, all absent at first.
template <typename T>
using ReadingCache = core::Locked<std::array<std::optional<T>, kChannelCount>>;

struct AppState {
  // The values set-up builds before the state exists.
  struct Inputs {
    AppHandle app_handle;
    std::vector<std::shared_ptr<channel::ChannelRuntime>> channels;
    std::optional<std::filesystem::path> desk_path;
    std::optional<std::string> desk_unreadable;  // why desk.json could not be read
    std::shared_ptr<tally::TallyHub> tally_hub;
    std::shared_ptr<midi::MidiInputState> midi_state;
    std::shared_ptr<control::ControlServerState> control_server;
    std::shared_ptr<ndi::NdiEngine> ndi_engine;
    std::shared_ptr<ndi::NdiRecorder> recorder;
    std::shared_ptr<net::HttpClient> http_client;
    desk::Desk desk;
  };

  // Selection 0, no open show, caches empty, no stream change, unlocked.
  explicit AppState(Inputs inputs);

  // The application's handle without its state registry, which holds this
  // state: keeping it here would make the two keep each other alive.
  const AppHandle app_handle;
  // Eight runtimes in slot order; entry i is channel index i.
  const std::vector<std::shared_ptr<channel::ChannelRuntime>> channels;
  // Where desk.json is saved (no path: never).
  desk::DeskFile desk_file;
  const std::shared_ptr<tally::TallyHub> tally_hub;
  const std::shared_ptr<midi::MidiInputState> midi_state;
  // Rescans the MIDI ports from the start of MIDI input until exit.
  midi::MidiWatcher midi_watcher;
  const std::shared_ptr<control::ControlServerState> control_server;
  const std::shared_ptr<ndi::NdiEngine> ndi_engine;
  const std::shared_ptr<ndi::NdiRecorder> recorder;
  // The one HTTP client for camera features; every request sets its own limits.
  const std::shared_ptr<net::HttpClient> http_client;
  // Eight channels in slot order after every replacement.
  core::Locked<desk::Desk> desk;
  core::Locked<InputAxisState> input_motion;
  std::atomic<std::uint64_t> selected_channel{0};  // 0..7
  core::Locked<desk::CurrentShow> current_show;
  // Held by whoever replaces the whole desk (opening a show, a new show,
  // applying channel configurations) or saves it as a show, from its copy of
  // the desk until the desk, the runtimes, desk.json and the open show all
  // agree again; so those never end up holding different desks. Also held by
  // every edit of one channel's configuration across its read, its change in
  // the runtime and in the desk, so that no edit is lost to another.
  core::AsyncMutex desk_apply;
  ReadingCache<camera::CameraAudioState> audio_states;
  ReadingCache<camera::CameraStreamState> stream_states;
  ReadingCache<camera::CameraLinkReading> link_states;
  StreamChangeFlags stream_change_busy;
  std::atomic<bool> panel_locked{false};
};

}  // namespace tavrin::app
