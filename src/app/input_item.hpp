// The unit of work of the operator's remote inputs: run an action on a
// channel, or select a channel.
#pragma once
#include "channel/action.hpp"

#include <cstddef>
#include <variant>

namespace tavrin::app {

struct ActionItem {
  std::size_t channel = 0;
  channel::Action action;
  bool operator==(const ActionItem&) const = default;
};

struct SelectItem {
  std::size_t channel = 0;
  bool operator==(const SelectItem&) const = default;
};

using InputItem = std::variant<ActionItem, SelectItem>;

}  // namespace tavrin::app
