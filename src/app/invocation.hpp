// One command call from the page: a name, its arguments and a reply handle
// that is resolved or rejected exactly once.
#pragma once
#include "app/command_args.hpp"
#include "core/result.hpp"

#include <functional>
#include <string>

namespace tavrin::app {

struct Invocation {
  std::string command;
  // The argument object as read from the page's text (read_command_args), or
  // why that text could not be read; the dispatcher rejects the call then.
  core::Result<CommandArgs> args;
  // Called once: the result as compact JSON text ("null" for none), or the
  // rejection message.
  std::function<void(core::Result<std::string>)> reply;
};

}  // namespace tavrin::app
