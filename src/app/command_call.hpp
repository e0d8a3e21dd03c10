// One command as its handler sees it: the name, the argument object and the
// application. A handler reads its arguments in order, then takes the shared
// state, then checks a channel index, before any work.
#pragma once
#include "app/app_handle.hpp"
#include "app/command_args.hpp"
#include "core/is_optional.hpp"
#include "core/json_reader.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::app {

struct AppState;

// The reply of a command without a result.
inline constexpr std::string_view kNullReply = "null";

// "invalid args `key` for command `command`: reason"
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reason);

// "invalid args for command `command`: reason", for an argument text that
// could not be read at all.
std::string argument_text_rejection(std::string_view command, std::string_view reason);

class CommandCall {
 public:
  CommandCall(std::string command, CommandArgs args, AppHandle app);

  const std::string& command() const { return command_; }
  const AppHandle& app() const { return app_; }

  // The argument under `key` as a T: std::uint64_t for an index, bool,
  // std::string, std::int32_t, std::uint32_t, std::uint8_t, double for a
  // number, std::vector<std::string> for a string list, or any type with a
  // read_json overload for a document. A std::optional<T> is none when the
  // key is absent or null; any other absent key is an error. Errors are the
  // argument rejection with the JSON reader's reason.
  template <typename T>
  core::Result<T> arg(std::string_view key) const;

  // The registered shared state, or the rejection that names it and the command.
  core::Result<std::shared_ptr<AppState>> state() const;

 private:
  std::string command_;
  CommandArgs args_;
  AppHandle app_;
};

// Rejects an index past the last channel runtime with "no channel " + (index + 1).
core::Result<void> check_channel_index(const AppState& state, std::uint64_t index);

template <typename T>
core::Result<T> CommandCall::arg(std::string_view key) const {
  const auto value = args_.find(key);
  if (!value) {
    if constexpr (core::is_optional<T>::value) return T{};
    return core::fail(argument_rejection(command_, key,
                                         "command " + command_ + " missing required key " + std::string(key)));
  }
  using core::read_json;
  core::JsonReader in = core::JsonReader::without_positions(*value);
  T out{};
  if (auto read = read_json(in, out); !read) return core::fail(argument_rejection(command_, key, read.error()));
  return out;
}

}  // namespace tavrin::app
