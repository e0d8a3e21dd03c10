// One command call from the page: a name, its argument object and a reply
// handle that is resolved or rejected exactly once.
#pragma once
#include "core/result.hpp"

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace tavrin::app {

struct Invocation {
  std::string command;
  nlohmann::json args;
  // Called once: the result as compact JSON text ("null" for none), or the
  // rejection message.
  std::function<void(core::Result<std::string>)> reply;
};

}  // namespace tavrin::app
