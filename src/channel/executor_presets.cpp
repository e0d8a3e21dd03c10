// Preset actions: recall, store and clear. The desk numbers presets from 1;
// the cameras count from 0.
#include "channel/executor_groups.hpp"
#include "channel/executor_steps.hpp"
#include "channel/state_publication.hpp"
#include "channel/store_steps.hpp"
#include "transport/aw/aw_commands.hpp"
#include "transport/onvif/onvif_ptz.hpp"
#include "transport/visca/visca_commands.hpp"

namespace tavrin::channel {
namespace {

// The recalled preset is stored before any send, so the desk shows it even when the camera rejects
// the command.
boost::asio::awaitable<void> recall_preset(std::shared_ptr<ChannelRuntime> runtime, std::int32_t preset) {
  co_await store_preset_recalled(runtime, preset);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    // The same preset number goes to all three protocols, just as it came in the action.
    auto outcome = co_await transport::onvif_goto_preset(*onvif, preset);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), transport::aw_recall_preset_command(preset));
  // No reading is held for VISCA preset commands.
  co_await finish_visca_step(runtime, transport::build_visca_preset_recall(preset), std::nullopt);
}

boost::asio::awaitable<void> store_preset(std::shared_ptr<ChannelRuntime> runtime, std::int32_t preset) {
  // Storing a preset leaves the desk state untouched. Only the camera's result is recorded and
  // published.
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_set_preset(*onvif, preset);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  if (auto aw = co_await current_link(runtime))
    co_return co_await finish_aw_direct(runtime, std::move(aw), transport::aw_store_preset_command(preset));
  co_await finish_visca_step(runtime, transport::build_visca_preset_store(preset), std::nullopt);
}

boost::asio::awaitable<void> clear_preset(std::shared_ptr<ChannelRuntime> runtime, std::int32_t preset) {
  // The desk forgets the preset before the camera is asked, on every path.
  co_await store_preset_cleared(runtime, preset);
  if (auto onvif = co_await current_onvif_session(runtime)) {
    auto outcome = co_await transport::onvif_remove_preset(*onvif, preset);
    co_return co_await finish_onvif_step(runtime, std::move(outcome));
  }
  // AW cameras keep their presets: only the desk forgets it.
  const auto aw = co_await current_link(runtime);
  // The AW path sends nothing, so no command result is recorded and the state is only published.
  if (aw) co_return co_await publish_channel_state(runtime);
  co_await finish_visca_step(runtime, transport::build_visca_preset_clear(preset), std::nullopt);
}

}  // namespace

boost::asio::awaitable<void> execute_preset_action(std::shared_ptr<ChannelRuntime> runtime, Action action) {
  // A payload that is not an int32 gives preset 0.
  const std::int32_t preset = action_number(action);
  switch (action.type) {
    case ActionType::RecallPreset:
      co_return co_await recall_preset(runtime, preset);
    case ActionType::StorePreset:
      co_return co_await store_preset(runtime, preset);
    case ActionType::ClearPreset:
      co_return co_await clear_preset(runtime, preset);
    default:
      co_return;
  }
}

}  // namespace tavrin::channel
