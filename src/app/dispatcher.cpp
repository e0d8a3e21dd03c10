#include "app/dispatcher.hpp"

#include "core/app_log.hpp"


#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <exception>

namespace tavrin::app {
namespace {

using Reply = std::function<void(core::Result<std::string>)>;

// A handler that throws has a fault; the caller still gets its one answer.
core::Result<std::string> unexpected_failure(const std::exception& failure) {
  core::log_error(std::string("command failed unexpectedly: ") + failure.what());
  return core::fail(failure.what());
}

core::Result<std::string> run_sync(const SyncCommand& handler, const CommandCall& call) {
  try {
    return handler(call);
  } catch (const std::exception& failure) {
    return unexpected_failure(failure);
  }
}

boost::asio::awaitable<void> run_async(AsyncCommand handler, CommandCall call, Reply reply) {
  core::Result<std::string> result;
  try {
    result = co_await handler(std::move(call));
  } catch (const boost::system::system_error& failure) {
    // Aborted at exit: nobody waits for the answer any more.
    if (failure.code() == boost::asio::error::operation_aborted) throw;
    result = unexpected_failure(failure);
  } catch (const std::exception& failure) {
    result = unexpected_failure(failure);
  }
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
  CommandCall call(std::move(invocation.command), std::move(invocation.args), app_);
  if (entry.sync) {
    invocation.reply(run_sync(entry.sync, call));
  } else {
    app_.spawn(run_async(entry.async, std::move(call), std::move(invocation.reply)));
  }
  return true;
}

}  // namespace tavrin::app
