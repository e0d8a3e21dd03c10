// The callbacks that turn state changes into events for every window and, where
// the control port follows the change, into update notices. Each may be called
// from any thread; a failed emit is ignored and the notice is still queued.
#pragma once
#include "app/shell.hpp"
#include "channel/channel.hpp"
#include "control/control_server_state.hpp"
#include "core/unbounded_queue.hpp"
#include "desk/desk.hpp"
#include "midi/midi_input_state.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_recorder.hpp"
#include "tally/tally_hub.hpp"

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin::app {

struct AppState;

using MidiQueue = core::UnboundedQueue<midi::MidiMessage>;

// "channel-state" {"index":i,"state":{…}}, then ChannelChanged(i).
void emit_channel_state(Shell& shell, control::ControlServerState& server, std::size_t index,
                        const channel::ChannelState& state);
// A named event whose payload is one bare unsigned number.
void emit_index_event(Shell& shell, std::string_view event, std::uint64_t index);
// "recording-stopped-unexpectedly" with the bare index.
void emit_recording_stopped(Shell& shell, std::size_t index);
// "tally" with the snapshot, then AllChannelsChanged.
void emit_tally_event(Shell& shell, control::ControlServerState& server, const tally::TallySnapshot& snapshot);
// "midi-status" with the status.
void emit_midi_status(Shell& shell, const midi::MidiStatus& status);
// "midi-learned" {"slot":n,"binding":{"kind":…,"channel":…,"number":…}}.
void emit_midi_learned(Shell& shell, std::int32_t slot, const desk::MidiBinding& binding);
// DeskChanged.
void post_desk_notice(control::ControlServerState& server);
// Every desk channel's host, NDI source and enabled flag, in desk order; none
// once the state is gone.
boost::asio::awaitable<std::vector<ndi::ChannelSourceEntry>> list_ndi_channel_sources(std::weak_ptr<AppState> state);

// The callbacks as set-up hands them to their holders.
channel::ChannelStateEmitter make_channel_state_emitter(std::shared_ptr<Shell> shell,
                                                        std::shared_ptr<control::ControlServerState> server);
channel::RecordingStoppedNotifier make_recording_stopped_notifier(std::shared_ptr<Shell> shell);
tally::TallyEmitter make_tally_emitter(std::shared_ptr<Shell> shell,
                                       std::shared_ptr<control::ControlServerState> server);
midi::MidiStatusSink make_midi_status_emitter(std::shared_ptr<Shell> shell);
midi::MidiLearnedSink make_midi_learned_emitter(std::shared_ptr<Shell> shell);
// Appends to `queue`; the queue closes when the last copy of the sink goes.
midi::MidiMessageSink make_midi_message_sink(std::shared_ptr<MidiQueue> queue);
ndi::DeskNotice make_desk_notice(std::shared_ptr<control::ControlServerState> server);
ndi::ChannelSourceLister make_channel_source_lister(std::weak_ptr<AppState> state);

}  // namespace tavrin::app
