// Colour actions: white-balance mode and memory channel, one-push white
// balance, the red and blue gains and the colour temperature.
#include "channel/aw/aw_send.hpp"
#include "channel/aw/aw_steps.hpp"
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/exposure_sequences.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "channel/wb_manual_step.hpp"
#include "transport/aw/aw_color_temperature.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/onvif/onvif_imaging.hpp"
#include "transport/visca/visca_commands.hpp"

#include <algorithm>
#include <array>

namespace tavrin::channel {
namespace {

using desk::ProtocolKind;

// The desk's own manual R/B white balance.
constexpr std::int32_t kManualRbMode = 16;

// Bounds of a VISCA colour temperature; both the direct set and the nudge clamp to them.
constexpr std::int32_t kLowestKelvin = 2000;
constexpr std::int32_t kHighestKelvin = 10000;

// True when value equals any listed entry; an empty list accepts nothing.
bool is_one_of(std::int32_t value, std::initializer_list<std::int32_t> accepted) {
  return std::find(accepted.begin(), accepted.end(), value) != accepted.end();
}

// Kelvin as a VISCA camera takes it: whole hundreds (cut toward zero) within
// 2000..10000.
std::int32_t visca_kelvin(std::int32_t kelvin) { return std::clamp(kelvin / 100 * 100, kLowestKelvin, kHighestKelvin); }

// Only these two kinds receive a Kelvin send. Any other kind without an AW link ignores the
// colour-temperature actions.
bool takes_visca_kelvin(ProtocolKind kind) {
  return kind == ProtocolKind::ObsbotTail2 || kind == ProtocolKind::GenericVisca;
}

// Selecting the desk's manual R/B mode sends nothing and publishes nothing on an AW link. A Tail
// Air only republishes. Other kinds go through apply_wb_mode, which is given only the runtime and
// not a mode.
boost::asio::awaitable<void> set_manual_rb_mode(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind) {
  const auto aw = co_await current_link(runtime);
  if (aw) co_return;
  if (kind != ProtocolKind::ObsbotTailAir) co_await apply_wb_mode(runtime);
  co_await publish_channel_state(runtime);
}

boost::asio::awaitable<void> set_wb_mode(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                         std::int32_t mode) {
  // Mode 16 is handled apart from the camera modes and never reaches the checks below.
  if (mode == kManualRbMode) co_return co_await set_manual_rb_mode(runtime, kind);
  if (auto aw = co_await current_link(runtime)) {
    // An AW link accepts only modes 0, 1, 2, 4, 5 and 9. Any other mode returns with nothing
    // stored, sent or published.
    if (!is_one_of(mode, {0, 1, 2, 4, 5, 9})) co_return;
    // wb_manual is cleared before the new mode is stored, so the manual R/B mode no longer
    // applies.
    runtime->wb_manual = false;
    co_await store_state_field(runtime, &ChannelState::wbMode, mode);
    co_await send_aw_command(runtime, std::move(aw),
                             transport::aw_white_balance_command(static_cast<std::uint32_t>(mode)),
                             ReadingKind::WhiteBalanceMode);
    co_return co_await publish_channel_state(runtime);
  }
  // A Tail Air accepts only modes 0, 1, 2 and 5. Any other mode returns with nothing stored or
  // published.
  if (kind == ProtocolKind::ObsbotTailAir && !is_one_of(mode, {0, 1, 2, 5})) co_return;
  // Only modes 0..6 reach a camera: the mode is sent as one VISCA byte.
  if (mode < 0 || mode > 6) co_return co_await publish_channel_state(runtime);
  runtime->wb_manual = false;
  co_await store_state_field(runtime, &ChannelState::wbMode, mode);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    // ONVIF has only the automatic switch. Mode 0 sends it; any other mode stays stored in the
    // state but returns without a send or a publish.
    if (mode != 0) co_return;
    auto outcome = co_await transport::onvif_set_wb_mode(*onvif, true);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  co_await finish_visca_step(runtime, transport::build_visca_wb_mode(mode), ReadingKind::WhiteBalanceMode);
}

boost::asio::awaitable<void> one_push_wb(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind) {
  // A Tail Air has no one-push white balance, so the action is dropped without publishing.
  if (kind == ProtocolKind::ObsbotTailAir) co_return;
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), std::string(transport::kAwOnePushWhiteBalance));
  // The one-push send passes no reading kind, so no reading is tracked after it.
  co_await finish_visca_step(runtime, transport::build_visca_one_push_wb(), std::nullopt);
}

boost::asio::awaitable<void> send_visca_kelvin(std::shared_ptr<ChannelRuntime> runtime, std::int32_t kelvin) {
  // The Kelvin is stored before the send, so the state carries it even if the camera step fails.
  co_await store_state_field(runtime, &ChannelState::colorTemperature, kelvin);
  co_await finish_visca_step(runtime, transport::build_visca_color_temperature(kelvin), ReadingKind::ColorTemperature);
}

boost::asio::awaitable<void> set_color_temperature(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                                   std::int32_t kelvin) {
  // AW cameras take an index into their own temperature table, so the Kelvin is mapped to its
  // nearest entry instead of being sent as is.
  if (auto aw = co_await current_link(runtime))
    co_return co_await step_aw_color_temperature(runtime, std::move(aw),
                                                 transport::nearest_aw_color_temperature_index(kelvin));
  if (!takes_visca_kelvin(kind)) co_return;
  // Cut to hundreds, then clamped. For example, 5650 gives 5600, 12000 gives 10000, and 1500 gives
  // 2000.
  co_await send_visca_kelvin(runtime, visca_kelvin(kelvin));
}

boost::asio::awaitable<void> nudge_color_temperature(std::shared_ptr<ChannelRuntime> runtime, ProtocolKind kind,
                                                     bool up) {
  // The value is copied out under the state lock. The nudge therefore starts from the cached
  // value, not from a fresh camera reading.
  const std::int32_t cached = (co_await runtime->state.lock())->colorTemperature;
  if (auto aw = co_await current_link(runtime)) {
    const std::uint32_t index = transport::nearest_aw_color_temperature_index(cached);
    // Up adds one index but never passes kAwColorTemperatureLastIndex, because min(index, last -
    // 1) + 1 is at most last. Down stops at 0, so the unsigned index cannot wrap around.
    const std::uint32_t next =
        up ? std::min(index, transport::kAwColorTemperatureLastIndex - 1) + 1 : (index == 0 ? 0 : index - 1);
    co_return co_await step_aw_color_temperature(runtime, std::move(aw), next);
  }
  if (!takes_visca_kelvin(kind)) co_return;
  // Each nudge moves 100 K from the cached value cut to hundreds. For example, 5650 up gives 5700,
  // and 2000 down stays at 2000.
  co_await send_visca_kelvin(runtime,
                             std::clamp(cached / 100 * 100 + (up ? 100 : -100), kLowestKelvin, kHighestKelvin));
}

}  // namespace

boost::asio::awaitable<void> execute_colour_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  // The protocol kind is read once from the configuration and passed to each handler that branches
  // on it.
  const ProtocolKind kind = (co_await read_channel_config(runtime)).protocolKind;
  switch (action.type) {
    case ActionType::SetWbMode:
      co_return co_await set_wb_mode(runtime, kind, action_number(action));
    case ActionType::SetWbChannel:
      // A white-balance channel choice sends nothing; only the state is republished.
      co_return co_await publish_channel_state(runtime);
    case ActionType::OnePushWb:
      co_return co_await one_push_wb(runtime, kind);
    case ActionType::SetRedGain:
    case ActionType::SetBlueGain:
      // Red and blue gain share apply_rb_gain, and the flag chooses red. The state is published
      // after the gain is applied, whatever the protocol.
      co_await apply_rb_gain(runtime, action.type == ActionType::SetRedGain, action_number(action));
      co_return co_await publish_channel_state(runtime);
    case ActionType::SetColorTemperature:
      co_return co_await set_color_temperature(runtime, kind, action_number(action));
    case ActionType::NudgeColorTemperature:
      co_return co_await nudge_color_temperature(runtime, kind, action_flag(action));
    // Action types that do not belong to the colour group are ignored.
    default:
      co_return;
  }
}

}  // namespace tavrin::channel
