// The command dispatcher: finds a command by its exact name and runs its
// handler inline (the synchronous commands) or as a task on the runtime.
#pragma once
#include "app/app_handle.hpp"
#include "app/command_call.hpp"
#include "app/invocation.hpp"
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tavrin::app {

// A handler's result: the reply as compact JSON text, or the rejection.
using SyncCommand = std::function<core::Result<std::string>(const CommandCall&)>;
using AsyncCommand = std::function<boost::asio::awaitable<core::Result<std::string>>(CommandCall)>;

// The shell's rejection of a name that no command has.
std::string command_not_found_text(std::string_view name);

class Dispatcher {
 public:
  explicit Dispatcher(AppHandle app);

  // Commands are added before the first dispatch; a name is added once.
  void add_sync(std::string name, SyncCommand handler);
  void add_async(std::string name, AsyncCommand handler);

  // False, and the reply untouched, when no command has the name. Arguments
  // whose text could not be read are rejected at once, before the handler.
  // Otherwise a synchronous command has replied when this returns; an
  // asynchronous one replies from its task. Either replies exactly once. An asynchronous
  // handler is called before this returns, and what it returns is awaited on
  // its task.
  bool dispatch(Invocation invocation) const;

 private:
  struct Entry {
    SyncCommand sync;
    AsyncCommand async;
  };
  AppHandle app_;
  std::map<std::string, Entry, std::less<>> commands_;
};

}  // namespace tavrin::app
