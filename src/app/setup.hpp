// Start-up set-up: builds everything the program shares, in order, starts the
// background work and registers the shared state. Runs once, on the main
// thread, when the application starts running.
#pragma once
#include "app/app_handle.hpp"
#include "channel/channel.hpp"
#include "core/result.hpp"
#include "core/unbounded_queue.hpp"
#include "midi/midi_status.hpp"
#include "ndi/ndi_recorder.hpp"
#include "ndi/ndi_timing.hpp"
#include "platform/midi_ports.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace tavrin::app {

struct AppState;

// What the program passes to set-up. The long-running workers live with the
// command bodies, above this layer; an empty one is not started.
struct SetupOptions {
  // Takes the shared state and the receiving end of the MIDI input queue.
  std::function<boost::asio::awaitable<void>(std::shared_ptr<AppState>,
                                             std::shared_ptr<core::UnboundedQueue<midi::MidiMessage>>)>
      midi_input;
  // Takes the shared state and starts the control port.
  std::function<boost::asio::awaitable<void>(std::shared_ptr<AppState>)> control_server;
  // Take the shared state: the camera feature monitors, started after the
  // control port (audio and stream readings, then link readings).
  std::function<boost::asio::awaitable<void>(std::shared_ptr<AppState>)> stream_audio_monitor;
  std::function<boost::asio::awaitable<void>(std::shared_ptr<AppState>)> link_monitor;
  // Every channel's waits (the program keeps the defaults).
  channel::ChannelTiming channel_timing;
  // How long after start-up a show named on the command line opens.
  std::chrono::nanoseconds launch_show_delay = std::chrono::milliseconds(1500);
  // The system's MIDI input ports (none: no port is ever listed).
  std::shared_ptr<platform::MidiPorts> midi_ports;
  // Where the recorder looks for NDI's recording program beside its own
  // folder, its free-space query and its waits; set-up gives it the
  // application's task group and runtime.
  ndi::RecorderOptions recorder;
  // The NDI engine's runtime search, waits, thread start and page channels;
  // without page channels, the shell's own when it carries them.
  ndi::NdiEngineOptions ndi;
  // The strip meters' waits (the program keeps the defaults).
  ndi::MeterTiming meter_timing;
};

// `arguments` are the program's own, its path first. Fails only when the
// menu cannot be built or installed; a missing or bad desk.json or
// recording.json gives the defaults.
// The workers of `options` are started as members of the application's task
// group once the shared state exists.
core::Result<void> setup_application(const AppHandle& app, std::span<const std::string> arguments,
                                     const SetupOptions& options = {});

}  // namespace tavrin::app
