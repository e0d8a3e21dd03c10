/*
 * Commands that read and change the desk-wide settings, each reached through the dispatcher under
 * its command name. Every setter first holds the value to its range or normal form, then writes it
 * into the shared desk through store_desk_value, then tells others about the change. The handlers
 * registered at the end parse their arguments, fetch the shared state and call these functions.
 * Their reply is the stored value as JSON, or the null reply.
 */
#include "commands/desk_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/store_desk_value.hpp"
#include "core/json_writer.hpp"
#include "desk/desk_json_read.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/normalize.hpp"

#include <algorithm>

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

boost::asio::awaitable<desk::Desk> get_desk(app::AppState& state) {
  // The lock is held only while the snapshot is taken and is released when the coroutine returns.
  auto desk = co_await state.desk.lock();
  co_return desk::snapshot_desk(*desk);
}

boost::asio::awaitable<desk::Speeds> set_speeds(app::AppState& state, desk::Speeds speeds) {
  // The value is clamped before storing, and the clamped value is returned, so the reply shows
  // what was actually kept.
  speeds = desk::clamp_speeds(speeds);
  co_await store_desk_value(state, &desk::Desk::speeds, speeds);
  co_await desk::mark_show_dirty(state.current_show, *state.app_handle.shell);
  co_return speeds;
}

boost::asio::awaitable<double> set_preset_tracking_delay(app::AppState& state, double seconds) {
  // For example, 7.5 is stored and returned as 5.0, and -1 as 0.0.
  seconds = std::clamp(seconds, 0.0, 5.0);
  co_await store_desk_value(state, &desk::Desk::presetTrackingDelay, seconds);
  co_await desk::mark_show_dirty(state.current_show, *state.app_handle.shell);
  co_return seconds;
}

boost::asio::awaitable<void> set_view_mode(app::AppState& state, std::string_view mode) {
  co_await store_desk_value(state, &desk::Desk::viewMode, desk::normalize_view_mode(mode));
  // Unlike the other two setters, this one does not mark the show dirty; it only notifies the
  // control port.
  control::push_update_notice(*state.control_server, control::DeskChanged{});
}

void register_desk_commands(app::Dispatcher& dispatcher) {
  // In every handler, a bad argument is reported before a missing state, because arguments are
  // parsed first.
  dispatcher.add_async("get_desk", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return desk::serialize_desk(co_await get_desk(**state));
  });
  dispatcher.add_async("set_speeds", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto speeds = call.arg<desk::Speeds>("speeds");
    if (!speeds) co_return core::fail(speeds.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return desk::serialize_speeds(co_await set_speeds(**state, *speeds));
  });
  dispatcher.add_async("set_preset_tracking_delay", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto seconds = call.arg<double>("seconds");
    if (!seconds) co_return core::fail(seconds.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return core::write_json_compact(nlohmann::json(co_await set_preset_tracking_delay(**state, *seconds)));
  });
  dispatcher.add_async("set_view_mode", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto mode = call.arg<std::string>("mode");
    if (!mode) co_return core::fail(mode.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_await set_view_mode(**state, *mode);
    co_return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands
