/*
 * Turns the tally hub into three page commands: get_tally reads the hub's settings and state into
 * one JSON object, apply_tally stores new settings in the desk and then hands them to the hub
 * under the desk lock, and reconnect_tally restarts the source as it is. Every handler first
 * resolves the call's application state and fails with that call's error when there is none.
 */
#include "commands/tally_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/store_desk_value.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "tally/tally_snapshot.hpp"

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

// The settings and the snapshot come from two separate hub calls and are spliced, as ready JSON
// texts, into one object.
std::string get_tally(const app::AppState& state) {
  const auto config = state.tally_hub->get_tally_config();
  const auto snapshot = state.tally_hub->get_tally_snapshot();
  return R"({"config":)" + desk::serialize_tally_config(config) + R"(,"snapshot":)" +
         tally::tally_snapshot_json(snapshot) + "}";
}

boost::asio::awaitable<void> apply_tally(app::AppState& state, desk::TallyConfig config) {
  // Held across both, so that desk.json and the hub end up on the same
  // settings whatever the order calls and show loads take.
  auto held = co_await state.desk_apply.lock();
  // The desk value is stored and saved first, and only then does the hub receive the settings, so
  // a second call cannot slip in between the two steps.
  co_await store_desk_value(state, &desk::Desk::tally, config);
  state.tally_hub->apply_tally_config(std::move(config));
}

void register_tally_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("get_tally", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return get_tally(**state);
  });
  dispatcher.add_async("apply_tally", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    // The config argument is checked before the state, so a malformed config fails even when no
    // application state is available.
    auto config = call.arg<desk::TallyConfig>("config");
    if (!config) co_return core::fail(config.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_await apply_tally(**state, std::move(*config));
    co_return std::string(app::kNullReply);
  });
  // Restarts the source with the settings the hub already runs; the desk and desk.json are left as
  // they are.
  dispatcher.add_async("reconnect_tally", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    (*state)->tally_hub->restart_tally_source();
    co_return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands
