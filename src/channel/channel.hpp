// A camera channel as the rest of the application reaches it.
//
// Each channel is an actor on its own strand: its configuration, live links,
// cached state and the flags of its sequences belong to the strand, and their
// type (`ChannelRuntime`) is src/channel's own. Other code holds a channel by
// its shared pointer and reaches it only through what this header declares:
// acting on it, connecting and disconnecting it, editing its configuration,
// running work on its strand, and reading the state it published.
#pragma once
#include "channel/action.hpp"
#include "channel/channel_state.hpp"
#include "channel/channel_timing.hpp"
#include "desk/desk.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin::core {
class TaskGroup;
}

namespace tavrin::channel {

struct ChannelRuntime;

// Publishes one channel's state; called on the channel's strand with the
// channel's index and a copy of its state.
using ChannelStateEmitter = std::function<void(std::size_t index, ChannelState state)>;
// Told when a camera stops recording on its own.
using RecordingStoppedNotifier = std::function<void(std::size_t index)>;

// A new channel for slot `index` (0..7): stopped, status offline, nothing
// published yet. Its strand is made over `executor`.
std::shared_ptr<ChannelRuntime> make_channel(boost::asio::any_io_executor executor, std::size_t index,
                                             desk::ChannelConfig config, ChannelStateEmitter emitter,
                                             RecordingStoppedNotifier recording_stopped_notifier,
                                             ChannelTiming timing = {});

// The group every task of the channel belongs to, for the application's
// group to adopt.
std::shared_ptr<core::TaskGroup> channel_tasks(const ChannelRuntime& channel);

// The state as last published: what other threads read of the channel, at
// once from any thread.
ChannelState published(const ChannelRuntime& channel);

// Hands `work` to the channel's strand, as a member of the channel's group,
// at once from the calling thread, so that the channel's pieces of work start
// there in the order of the calls (from one thread).
// The returned awaitable waits for the work's end and passes on what it
// threw; a caller that stops waiting leaves the work to run to its end.
boost::asio::awaitable<void> enter_channel(const std::shared_ptr<ChannelRuntime>& channel,
                                           boost::asio::awaitable<void> work);

// Carries out one action: the planner of the protocol the channel's live
// session speaks works out the step, and the applier stores, sends, holds
// and publishes it. On the strand (work handed over by `enter_channel`).
// Returns when the camera exchange is over. Never fails: camera failures land
// in the state's lastError and requestsFailed.
boost::asio::awaitable<void> execute_action(std::shared_ptr<ChannelRuntime> channel, Action action);

// A copy of the channel's state as every event and reply carries it, with
// convergingShutter from the channel's flag and staleReplies from the current
// VISCA link (0 without one). On the strand; other threads read `published`
// or `live_channel_state` instead.
ChannelState snapshot_channel_state(const ChannelRuntime& channel);

// The same copy for a caller on another executor, taken on the strand: it
// holds what the channel's work has stored, published or not yet, for a
// check that guards an action. The caller resumes on its own executor.
boost::asio::awaitable<ChannelState> live_channel_state(std::shared_ptr<ChannelRuntime> channel);

// The channel's own copy of its desk configuration. On the strand; the
// reference holds until the caller's next wait.
const desk::ChannelConfig& channel_config(const ChannelRuntime& channel);

using ConfigEdit = std::function<void(desk::ChannelConfig&)>;

struct ConfigChange {
  desk::ChannelConfig before;
  desk::ChannelConfig after;
};

// Applies `edit` to the channel's configuration on the channel's strand, from
// any thread; returns it as it was before and after. A poll pass or an action
// running meanwhile reads either the one or the other, never writes it back.
boost::asio::awaitable<ConfigChange> post_config_edit(std::shared_ptr<ChannelRuntime> channel, ConfigEdit edit);

// Stops the channel: aborts its session task and waits for it to end, aborts
// its other tasks, drops its links (logging out of a camcorder session first),
// clears the shutter and ISO flags, then sets the status to offline with no
// detail and publishes, also on a channel that was already stopped. Readings,
// lastError and the diagnostics keep their values.
boost::asio::awaitable<void> disconnect_channel_session(std::shared_ptr<ChannelRuntime> channel);

// Stops the channel as above, then starts its session task when its
// configuration (read now) wants a session. Returns once the task is started;
// it does not wait for the camera. Connects and disconnects of one channel
// take turns, so at most one session task runs.
boost::asio::awaitable<void> connect_channel_session(std::shared_ptr<ChannelRuntime> channel);

// The start-up task: connects each channel that wants a session, one after
// another in slot order, each to its end before the next; leaves the others
// untouched.
boost::asio::awaitable<void> auto_connect_channels(std::vector<std::shared_ptr<ChannelRuntime>> channels);

// What recalling a preset puts back from the desk's records.
struct PresetRecall {
  bool tracking = false;
  std::optional<std::int32_t> focus;
  std::optional<desk::PresetAdvancedTracking> advanced;
  std::optional<desk::PresetExposure> exposure;
  bool empty() const { return !tracking && !focus && !advanced && !exposure; }
};

// Starts the sequences that put the preset's records back, each a timed
// sequence of ordinary actions in the channel's group, run to its end: the
// focus, the exposure, and after `tracking_delay_seconds` (0..5) the
// tracking. On the strand.
void start_preset_recall(const std::shared_ptr<ChannelRuntime>& channel, const PresetRecall& recall,
                         double tracking_delay_seconds);

struct CameraSettingsRecall {
  std::string name;
  bool sent = false;  // false: the channel did not come online in time
};

// Sends one stored camera state to the channel's camera: waits for the
// channel to be online (skipped when it is not within the online checks),
// then sends exposure, white balance, colour temperature, focus, image style
// and the picture adjustments, a timed sequence of ordinary actions. Never
// fails: a refused step shows in the channel's state and the sequence goes on.
boost::asio::awaitable<CameraSettingsRecall> recall_camera_settings_on_channel(std::shared_ptr<ChannelRuntime> channel,
                                                                               std::string name,
                                                                               desk::CameraSettings settings);

}  // namespace tavrin::channel
