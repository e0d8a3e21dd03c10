#include "app/dispatcher.hpp"

#include "core/answer_faults.hpp"

namespace tavrin::app {
namespace {

using Reply = std::function<void(core::Result<std::string>)>;

// A handler that throws has a fault; the caller still gets its one answer.
core::Result<std::string> run_sync(const SyncCommand& handler, const CommandCall& call) {
  try {
    return handler(call);
  } catch (const std::exception& failure) {
    return core::unexpected_failure(failure);
  }
}

boost::asio::awaitable<void> run_async(boost::asio::awaitable<core::Result<std::string>> body, Reply reply) {
  auto result = co_await core::answer_faults(std::move(body));
  reply(std::move(result));
}

}  // namespace

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

Dispatcher::Dispatcher(AppHandle app) : app_(std::move(app)) {}

void Dispatcher::add_sync(std::string name, SyncCommand handler) {
  commands_.insert_or_assign(std::move(name), Entry{std::move(handler), {}});
}

void Dispatcher::add_async(std::string name, AsyncCommand handler) {
  commands_.insert_or_assign(std::move(name), Entry{{}, std::move(handler)});
}

bool Dispatcher::dispatch(Invocation invocation) const {
  auto found = commands_.find(invocation.command);
  if (found == commands_.end()) return false;
  const Entry& entry = found->second;
  if (!invocation.args) {
    invocation.reply(core::fail(argument_text_rejection(invocation.command, invocation.args.error())));
    return true;
  }
  CommandCall call(std::move(invocation.command), std::move(*invocation.args), app_);
  if (entry.sync) {
    invocation.reply(run_sync(entry.sync, call));
  } else {
    // The handler is called here, as the command arrives: a coroutine only
    // makes its frame, while a handler that is not one may do its first steps
    // now, in the order the commands came.
    boost::asio::awaitable<core::Result<std::string>> body;
    try {
      body = entry.async(std::move(call));
    } catch (const std::exception& failure) {
      invocation.reply(core::unexpected_failure(failure));
      return true;
    }
    app_.spawn(run_async(std::move(body), std::move(invocation.reply)));
  }
  return true;
}

}  // namespace tavrin::app
