/*
 * Builds the rejection texts that command handlers return, fetches the registered application
 * state for a call, and checks a channel index against the channel runtimes. Messages count
 * channels from one.
 */
#include "app/command_call.hpp"

#include "app/app_state.hpp"

namespace tavrin::app {
namespace {

// The decimal text of value + 1, also for the largest value.
std::string decimal_plus_one(std::uint64_t value) {
  // Works on the decimal digits so that even the largest std::uint64_t gets its successor without
  // wrapping around.
  std::string text = std::to_string(value);
  // Carries from the right: every trailing '9' becomes '0' until a smaller digit takes the
  // increment, e.g. "1299" becomes "1300".
  for (auto digit = text.rbegin(); digit != text.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return text;
    }
    *digit = '0';
  }
  // Only an all-nines text reaches here, e.g. "999" became "000" and gets a leading "1", giving
  // "1000".
  return "1" + text;
}

}  // namespace

std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

std::string argument_text_rejection(std::string_view command, std::string_view reason) {
  return "invalid args for command `" + std::string(command) + "`: " + std::string(reason);
}

CommandCall::CommandCall(std::string command, CommandArgs args, AppHandle app)
    : command_(std::move(command)), args_(std::move(args)), app_(std::move(app)) {}

core::Result<std::shared_ptr<AppState>> CommandCall::state() const {
  // A null pointer from the registry means start-up has not stored the state yet, and the call
  // fails with that message.
  if (auto state = app_.states->get()) return state;
  return core::fail("command " + command_ + " needs the application state (field `state`), which start-up has not "
                    "registered yet");
}

core::Result<void> check_channel_index(const AppState& state, std::uint64_t index) {
  // The index is unsigned, so this one comparison covers every out-of-range case; index 0 reads
  // "no channel 1" when no channels exist.
  if (index < state.channels.size()) return {};
  return core::fail("no channel " + decimal_plus_one(index));
}

}  // namespace tavrin::app
