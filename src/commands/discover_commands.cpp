#include "app/command_call.hpp"
#include "app/dispatcher.hpp"
#include "commands/register_commands.hpp"
#include "core/runtime.hpp"
#include "discover/discover_cameras.hpp"

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

void register_discover_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("discover_cameras", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto skip = call.arg<std::vector<std::string>>("skip");
    if (!skip) co_return core::fail(skip.error());
    // The scan uses nothing of the shared state, but like every command it
    // waits until set-up has registered it.
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto scanning = discover::discover_cameras(call.app().runtime->executor(), std::move(*skip));
    co_return discover::write_discovery_result(co_await std::move(scanning));
  });
}

}  // namespace tavrin::commands
