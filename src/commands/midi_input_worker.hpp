// The MIDI input worker: each message from the MIDI input selects a channel
// (a channel's own binding) or works a catalogue control of the desk's map on
// the selected channel.
#pragma once
#include "app/input_item.hpp"
#include "app/input_motion_state.hpp"
#include "core/unbounded_queue.hpp"
#include "desk/desk.hpp"
#include "midi/midi_status.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace tavrin::app {
struct AppState;
}

namespace tavrin::commands {

// What the worker reads afresh for every message.
struct MidiInputView {
  std::size_t selected = 0;
  bool online = false;     // the selected channel's status is online
  bool focus_auto = true;  // the selected channel's focusAuto
  std::vector<std::optional<desk::MidiBinding>> channel_bindings;  // desk order
  desk::MidiControlMap map;
  desk::Speeds speeds;
  bool panel_locked = false;
};

// A message that is not released and has a value other than 0.
bool is_press(const midi::MidiMessage& message);

// Kind, MIDI channel and number all equal.
bool binding_matches(const desk::MidiBinding& binding, const midi::MidiMessage& message);

// The axis value of a message: a control change centred on 64 with a dead
// zone of 3 either side, a note 1 while held and 0 when released.
double midi_axis_value(const midi::MidiMessage& message);

// The items one message gives; `axes` is the desk's axis record, locked by
// the caller.
std::vector<app::InputItem> midi_input_items(const MidiInputView& view, app::InputAxisState& axes,
                                             const midi::MidiMessage& message);

// Reads what the worker needs for one message from the shared state.
boost::asio::awaitable<MidiInputView> read_midi_input_view(app::AppState& state);

// Takes messages off the queue one at a time, each carried out to its end
// before the next, until the queue is closed.
boost::asio::awaitable<void> run_midi_input_worker(std::shared_ptr<app::AppState> state,
                                                   std::shared_ptr<core::UnboundedQueue<midi::MidiMessage>> queue);

}  // namespace tavrin::commands
