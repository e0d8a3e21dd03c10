/*
 * Wires the control listener to the application. Its serve callback starts one connection task per
 * accepted socket, and each client's lines run as separate commands on a strand for that
 * connection. A set-up task starts the update pusher and then the listener. The set_control
 * command stores new settings and restarts the listener. The accept side holds the application
 * state only weakly, while connections and their command tasks hold it strongly.
 */
#include "commands/control_port.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/control_dispatch.hpp"
#include "commands/control_messages.hpp"
#include "commands/control_pusher.hpp"
#include "commands/store_desk_value.hpp"
#include "control/control_connection.hpp"
#include "core/runtime.hpp"
#include "desk/desk_json_read.hpp"

#include <boost/asio/strand.hpp>

namespace tavrin::commands {

namespace {

// Each line runs as a task of its own, so that the commands of one client run
// concurrently; the tasks of one client start on one strand in the order of
// the lines, so that the actions of its lines reach their channels in that
// order.
control::ControlClient control_client(std::shared_ptr<app::AppState> state) {
  // control_client is called once per accepted connection, so each client gets its own strand.
  // Only lines from the same client are ordered against each other; commands from different
  // clients are not serialised here.
  boost::asio::any_io_executor lines = boost::asio::make_strand(state->app_handle.runtime->executor());
  return {
      .greeting = [state]() { return send_control_greeting(*state); },
      .run_line =
          [state, lines](std::string line, std::shared_ptr<control::ReplyQueue> replies,
                         core::AsyncSemaphore::Permit permit) {
            auto running = run_control_command(state, std::move(line), std::move(replies), std::move(permit));
            state->app_handle.tasks->spawn(lines, std::move(running));
          },
  };
}

}  // namespace

control::ControlPort control_port(const std::shared_ptr<app::AppState>& state) {
  return {
      .server = state->control_server,
      .events = state->app_handle.shell,
      .executor = state->app_handle.runtime->executor(),
      .serve =
          [weak = std::weak_ptr(state)](boost::asio::ip::tcp::socket socket, control::ControlClientSlot slot) {
            // Once the application state is gone, the accepted socket is dropped with this
            // lambda's argument and no connection starts.
            auto state = weak.lock();
            if (!state) return;
            state->app_handle.spawn(control::run_control_connection(state->control_server, state->app_handle.shell,
                                                                    std::move(socket), std::move(slot),
                                                                    control_client(state)));
          },
  };
}

boost::asio::awaitable<void> start_control_listener(std::shared_ptr<app::AppState> state, std::uint16_t port_number,
                                                    bool enabled) {
  auto start = control::start_control_listener(control_port(state), port_number, enabled);
  co_await std::move(start);
}

boost::asio::awaitable<void> run_control_server_task(std::shared_ptr<app::AppState> state) {
  // The pusher is started once: the receiver leaves its slot for good.
  std::shared_ptr<control::NoticeQueue> notices;
  {
    auto slot = co_await state->control_server->notice_receiver.lock();
    notices = std::move(*slot);
  }
  // Moving the receiver out leaves an empty pointer in its slot. A second run of this task
  // therefore finds nothing and starts no second pusher.
  if (notices) state->app_handle.spawn(run_control_update_pusher(std::move(notices), state));
  desk::ControlConfig config;
  {
    auto desk = co_await state->desk.lock();
    config = desk->control;
  }
  // The settings are copied under the desk lock, and the listener starts after that guard is
  // released.
  co_await start_control_listener(state, config.port, config.enabled);
}

void register_set_control_command(app::Dispatcher& dispatcher) {
  using Reply = core::Result<std::string>;
  dispatcher.add_async("set_control", [](app::CommandCall call) -> boost::asio::awaitable<Reply> {
    auto config = call.arg<desk::ControlConfig>("config");
    if (!config) co_return core::fail(config.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The settings are stored before the listener restarts. The reply is the status read after the
    // restart.
    co_await store_desk_value(**state, &desk::Desk::control, *config);
    co_await start_control_listener(*state, config->port, config->enabled);
    co_return control::control_status_fields_json(control::control_status_snapshot(*(*state)->control_server));
  });
}

}  // namespace tavrin::commands
