// The feature monitor that keeps every Tail 2's audio and stream readings
// current.
#pragma once
#include "commands/monitor_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// Runs until aborted, pass after pass, each followed by the pause: for every
// channel in order, reads and publishes its camera's audio (none without a
// camera or when the reading fails; the first failure of a streak is logged
// as "page: audio: camera <n> did not answer — <why>"), then, unless a
// stream change runs on the channel before or after the reading, its stream
// settings.
boost::asio::awaitable<void> run_stream_audio_monitor_task(std::shared_ptr<app::AppState> state,
                                                           StreamAudioMonitorTiming timing = {});

}  // namespace tavrin::commands
