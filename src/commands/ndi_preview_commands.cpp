// The NDI preview's commands: opening and closing it, the page's heartbeat,
// the layout and the focus-peaking level.
#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/register_commands.hpp"
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/preview_set.hpp"

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;

// ndi_start and ndi_stop run the engine calls on the runtime's blocking pool, while the other
// three call the engine directly from the coroutine. Every handler replies with the null reply
// when it succeeds.
void register_ndi_preview_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("ndi_start", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto channel = call.arg<core::PageChannelId>("onFrame");
    if (!channel) co_return core::fail(channel.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // Loads the runtime and starts threads: blocking work.
    auto start = [engine = (*state)->ndi_engine, selected = (*state)->selected_channel.load(), id = *channel] {
      return ndi::start_ndi_preview(engine, static_cast<std::size_t>(selected), id);
    };
    auto started = co_await core::run_blocking(call.app().runtime->blocking(), std::move(start));
    // If start_ndi_preview fails, its error is returned as the command's failure.
    if (!started) co_return core::fail(started.error());
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("ndi_stop", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // Joins the receiver and encoder threads.
    auto stop = [engine = (*state)->ndi_engine] { ndi::stop_ndi_preview(*engine); };
    co_await core::run_blocking(call.app().runtime->blocking(), std::move(stop));
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("ndi_alive", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // This is the page's heartbeat to the engine, and it is cheap enough to run without the
    // blocking pool.
    ndi::note_ndi_page_alive(*(*state)->ndi_engine);
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("ndi_set_layout", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    // The layout and the peaking level are read as uint8 arguments and passed to the engine
    // unchanged.
    auto layout = call.arg<std::uint8_t>("layout");
    if (!layout) co_return core::fail(layout.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    ndi::set_ndi_layout(*(*state)->ndi_engine, *layout);
    co_return std::string(app::kNullReply);
  });
  dispatcher.add_async("ndi_set_peaking", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto level = call.arg<std::uint8_t>("level");
    if (!level) co_return core::fail(level.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    ndi::set_ndi_peaking(*(*state)->ndi_engine, *level);
    co_return std::string(app::kNullReply);
  });
}

}  // namespace tavrin::commands
