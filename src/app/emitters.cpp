/*
 * Builds the event payloads the shell sends to its windows, and the control-port notices that go
 * with them. It also wraps each of these in a callback that a subsystem keeps. The factories
 * capture shared pointers to the shell and the server, so these live as long as any copy of a
 * callback. The source lister keeps only a weak pointer to the application state. MIDI messages
 * reach their queue through one shared sender, whose destruction closes the queue.
 */
#include "app/emitters.hpp"

#include "app/app_state.hpp"
#include "core/json_writer.hpp"
#include "desk/desk_json_write.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::app {

void emit_channel_state(Shell& shell, control::ControlServerState& server, std::size_t index,
                        const channel::ChannelState& state) {
  // The serialised state is spliced in unquoted, so it has to be a JSON value itself; index 2
  // gives {"index":2,"state":…}.
  const std::string payload =
      "{\"index\":" + std::to_string(index) + ",\"state\":" + channel::serialize_channel_state(state) + "}";
  shell.emit_text("channel-state", payload);
  // The notice is queued after the window event, for the same index.
  control::push_update_notice(server, control::ChannelChanged{index});
}

void emit_index_event(Shell& shell, std::string_view event, std::uint64_t index) {
  // The payload is the bare decimal number, e.g. 3 is sent as the text "3".
  shell.emit_text(event, std::to_string(index));
}

void emit_recording_stopped(Shell& shell, std::size_t index) {
  emit_index_event(shell, "recording-stopped-unexpectedly", index);
}

void emit_tally_event(Shell& shell, control::ControlServerState& server, const tally::TallySnapshot& snapshot) {
  shell.emit_text("tally", tally::tally_snapshot_json(snapshot));
  // A tally snapshot can touch any channel, so the notice covers all channels rather than one
  // index.
  control::push_update_notice(server, control::AllChannelsChanged{});
}

void emit_midi_status(Shell& shell, const midi::MidiStatus& status) {
  shell.emit_text("midi-status", midi::midi_status_json(status));
}

void emit_midi_learned(Shell& shell, std::int32_t slot, const desk::MidiBinding& binding) {
  // An ordered_json object keeps insertion order, so "slot" comes before "binding" in the sent
  // text.
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  payload["slot"] = slot;
  payload["binding"] = desk::to_json(binding);
  shell.emit("midi-learned", payload);
}

void post_desk_notice(control::ControlServerState& server) {
  control::push_update_notice(server, control::DeskChanged{});
}

boost::asio::awaitable<std::vector<ndi::ChannelSourceEntry>> list_ndi_channel_sources(std::weak_ptr<AppState> weak) {
  std::vector<ndi::ChannelSourceEntry> out;
  auto state = weak.lock();
  // Once the application state has been released, the lister answers with an empty list instead of
  // failing.
  if (!state) co_return out;
  // The desk lock is held while the three fields of each channel are copied out, so the list
  // reflects one consistent desk.
  auto desk = co_await state->desk.lock();
  for (const auto& channel : desk->channels) out.push_back({channel.host, channel.ndiSource, channel.isEnabled});
  co_return out;
}

channel::ChannelStateEmitter make_channel_state_emitter(std::shared_ptr<Shell> shell,
                                                        std::shared_ptr<control::ControlServerState> server) {
  return [shell, server](std::size_t index, channel::ChannelState state) {
    emit_channel_state(*shell, *server, index, state);
  };
}

channel::RecordingStoppedNotifier make_recording_stopped_notifier(std::shared_ptr<Shell> shell) {
  return [shell](std::size_t index) { emit_recording_stopped(*shell, index); };
}

tally::TallyEmitter make_tally_emitter(std::shared_ptr<Shell> shell,
                                       std::shared_ptr<control::ControlServerState> server) {
  return [shell, server](tally::TallySnapshot snapshot) { emit_tally_event(*shell, *server, snapshot); };
}

midi::MidiStatusSink make_midi_status_emitter(std::shared_ptr<Shell> shell) {
  return [shell](midi::MidiStatus status) { emit_midi_status(*shell, status); };
}

midi::MidiLearnedSink make_midi_learned_emitter(std::shared_ptr<Shell> shell) {
  return [shell](std::int32_t slot, desk::MidiBinding binding) { emit_midi_learned(*shell, slot, binding); };
}

midi::MidiMessageSink make_midi_message_sink(std::shared_ptr<MidiQueue> queue) {
  // The sending end: closing the queue when its last holder goes lets the
  // reader see the end after the messages already queued.
  struct Sender {
    std::shared_ptr<MidiQueue> queue;
    // All copies of the sink share this one Sender, so the queue closes only when the last copy is
    // destroyed.
    ~Sender() { queue->close(); }
  };
  auto sender = std::make_shared<Sender>(std::move(queue));
  return [sender](midi::MidiMessage message) { sender->queue->push(message); };
}

ndi::DeskNotice make_desk_notice(std::shared_ptr<control::ControlServerState> server) {
  return [server] { post_desk_notice(*server); };
}

ndi::ChannelSourceLister make_channel_source_lister(std::weak_ptr<AppState> state) {
  // Each call starts a new coroutine. The weak pointer keeps the lister from holding the
  // application state alive.
  return [state] { return list_ndi_channel_sources(state); };
}

}  // namespace tavrin::app
