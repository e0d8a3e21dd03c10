/*
 * Turns each incoming MIDI message into input items and carries them out. For each message,
 * run_midi_input_worker reads a fresh MidiInputView from the shared state. While holding the
 * input_motion lock, midi_input_items checks the channel bindings first and then the desk's
 * control map. The resulting items then run through run_input_actions. Controls map to axis drives
 * (map_axis_to_action), absolute focus and zoom positions, or single button actions on the
 * selected channel.
 */
#include "commands/midi_input_worker.hpp"

#include "app/app_state.hpp"
#include "app/axis_drive.hpp"
#include "channel/channel.hpp"
#include "commands/input_actions.hpp"
#include "midi/midi_catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrin::commands {

namespace {

using channel::Action;
using channel::ActionType;

// The axis value a held button gives while pressed, by catalogue index.
double held_button_factor(std::size_t key) {
  switch (key) {
    case midi::kPanLeft:
    case midi::kTiltDown:
    case midi::kZoomWide:
    case midi::kFocusNear:
      // These four return −1 so they drive the axis the opposite way from their partners; every
      // other held button returns +1.
      return -1;
    default:
      return 1;
  }
}

// The catalogue index of the first control bound to the message.
std::optional<std::size_t> matching_control(const desk::MidiControlMap& map, const midi::MidiMessage& message) {
  const auto& catalogue = midi::midi_catalogue();
  for (std::size_t key = 0; key < catalogue.size(); ++key) {
    auto bound = map.bindings.find(catalogue[key].key);
    // Keys are searched in catalogue order, so when several controls share a binding the lowest
    // index wins.
    if (bound != map.bindings.end() && binding_matches(bound->second, message)) return key;
  }
  return std::nullopt;
}

// The one action a button control gives on a press.
std::optional<Action> button_action(std::size_t key, bool focus_auto) {
  if (key == midi::kHome) return Action{ActionType::Home, {}};
  if (key == midi::kOnePushAutoFocus) return Action{ActionType::OnePushAf, {}};
  // The toggle sends the opposite of the channel's current focusAuto, which was read into the view
  // for this message.
  if (key == midi::kToggleAutoFocus) return Action{ActionType::SetFocusAuto, !focus_auto};
  // The store range is tested before the recall range, so a key that falls in both counts as a
  // store. Preset numbers start at 1: for example, kPreset1 + 2 recalls preset 3.
  if (key >= midi::kStorePreset1)
    return Action{ActionType::StorePreset, static_cast<std::int32_t>(key - midi::kStorePreset1 + 1)};
  if (key >= midi::kPreset1)
    return Action{ActionType::RecallPreset, static_cast<std::int32_t>(key - midi::kPreset1 + 1)};
  return std::nullopt;
}

// The items a catalogue control gives on the selected channel.
std::vector<app::InputItem> control_items(const MidiInputView& view, app::InputAxisState& axes, std::size_t key,
                                          const midi::MidiMessage& message) {
  const app::DriveContext context{view.selected, view.speeds};
  // Values above 127 are capped at 127. For example, 127 gives 1.0, and 64 gives about 0.504.
  const double position = std::min<double>(message.value, 127) / 127;
  auto one = [&view](Action action) { return std::vector<app::InputItem>{app::ActionItem{view.selected, action}}; };
  // The key comparisons follow catalogue order: axes up to kFocusAxis, then the two position
  // controls, then held buttons up to kFocusFar, then press buttons.
  if (key <= midi::kFocusAxis) return app::map_axis_to_action(axes, midi_axis_value(message), key, context);
  if (key == midi::kFocusPosition)
    return one({ActionType::SetFocusPosition, static_cast<std::int32_t>(std::lround(position * 100))});
  // 0..1 is mapped to zoom 1..12, so 127 gives 12 and 0 gives 1.
  if (key == midi::kZoomPosition) return one({ActionType::SetZoom, position * 11 + 1});
  if (key <= midi::kFocusFar)
    return app::map_axis_to_action(axes, message.released ? 0 : held_button_factor(key), key, context);
  // From here on only presses count, so releases and zero-value messages do nothing.
  if (!is_press(message)) return {};
  if (auto action = button_action(key, view.focus_auto)) return one(std::move(*action));
  return {};
}

}  // namespace

bool is_press(const midi::MidiMessage& message) { return !message.released && message.value != 0; }

bool binding_matches(const desk::MidiBinding& binding, const midi::MidiMessage& message) {
  return static_cast<std::uint8_t>(binding.kind) == message.kind && binding.channel == message.channel &&
         binding.number == message.number;
}

double midi_axis_value(const midi::MidiMessage& message) {
  // A note gives 1 while it is held, whatever its velocity.
  if (message.kind == static_cast<std::uint8_t>(desk::MidiBindingKind::Note)) return message.released ? 0 : 1;
  const int offset = int(message.value) - 64;
  if (std::abs(offset) < 4) return 0;
  // The two sides are divided differently so both ends reach exactly ±1: a value of 0 gives −64/64
  // = −1, and 127 gives 63/63 = 1. A value of 70 gives 6/63 ≈ 0.095. A value of 66 is inside the
  // dead zone and gives 0.
  const double x = offset / (offset <= 0 ? 64.0 : 63.0);
  return std::clamp(x, -1.0, 1.0);
}

std::vector<app::InputItem> midi_input_items(const MidiInputView& view, app::InputAxisState& axes,
                                             const midi::MidiMessage& message) {
  if (is_press(message)) {
    // Channel bindings are checked first. A press that matches one always selects that channel,
    // even when the panel is locked or the channel is offline.
    for (std::size_t j = 0; j < view.channel_bindings.size(); ++j) {
      const auto& binding = view.channel_bindings[j];
      if (!binding || !binding_matches(*binding, message)) continue;
      std::vector<app::InputItem> items;
      // Before switching to another channel, the previous channel's drives are released, and the
      // release items run before the select.
      if (j != view.selected) items = app::release_axis_moves(axes, view.selected, view.online);
      items.push_back(app::SelectItem{j});
      return items;
    }
  }
  const auto key = matching_control(view.map, message);
  // Controls act only when the panel is unlocked and the selected channel is online.
  if (!key || view.panel_locked || !view.online) return {};
  return control_items(view, axes, *key, message);
}

boost::asio::awaitable<MidiInputView> read_midi_input_view(app::AppState& state) {
  MidiInputView view;
  view.selected = state.selected_channel.load();
  // If the selected index is outside the channel list, online stays false, so every control
  // message is ignored.
  if (view.selected < state.channels.size()) {
    const channel::ChannelState channel_state = channel::published(*state.channels[view.selected]);
    view.online = channel_state.status == channel::ChannelStatus::Online;
    view.focus_auto = channel_state.focusAuto;
  }
  {
    // The channel bindings are copied in desk order, so index j in channel_bindings is channel j.
    auto desk = co_await state.desk.lock();
    for (const auto& channel : desk->channels) view.channel_bindings.push_back(channel.midiBinding);
    view.map = desk->midiMap;
    view.speeds = desk->speeds;
  }
  view.panel_locked = state.panel_locked.load();
  co_return view;
}

boost::asio::awaitable<void> run_midi_input_worker(std::shared_ptr<app::AppState> state,
                                                   std::shared_ptr<core::UnboundedQueue<midi::MidiMessage>> queue) {
  // pop yields no message once the queue is closed, and that ends the loop.
  while (auto message = co_await queue->pop()) {
    const MidiInputView view = co_await read_midi_input_view(*state);
    std::vector<app::InputItem> items;
    {
      auto axes = co_await state->input_motion.lock();
      items = midi_input_items(view, *axes, *message);
    }
    // The items run after the axis lock is released, and this message is finished before the next
    // one is read.
    co_await run_input_actions(*state, std::move(items));
  }
}

}  // namespace tavrin::commands
