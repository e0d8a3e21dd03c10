/*
 * Implements the show commands: a new show on a cleared rack, saving the desk as a show file, and
 * reporting the open show, with opening handed to load_show_file. A save holds the desk_apply lock
 * for its whole length, so it never overlaps another save or a desk replacement. It serializes the
 * desk under the desk lock and writes through a temporary file on the blocking pool. It then
 * records the target with the change count read before the desk was copied.
 */
#include "commands/show_commands.hpp"

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "context/identity.hpp"
#include "app/desk_apply.hpp"
#include "desk/show_convert.hpp"
#include "desk/show_file_write.hpp"
#include "app/show_loading.hpp"
#include "platform/file_replace.hpp"

namespace tavrin::commands {

using app::CommandCall;
using Reply = core::Result<std::string>;
namespace fs = std::filesystem;

boost::asio::awaitable<desk::ShowState> new_show(app::AppState& state) {
  // The rack goes back to its default channels; the desk-wide settings stay.
  auto cleared = [](desk::Desk desk) {
    desk.channels = desk::build_default_channels();
    desk.cameraState.reset();
    return desk;
  };
  // replace_desk applies the cleared copy. Only the show state from its result is returned.
  auto replacing = app::replace_desk(state, cleared, std::nullopt);
  co_return (co_await std::move(replacing)).show;
}

fs::path show_save_target(const fs::path& path) {
  // "shows/live" gains "." plus kShowExtension. "shows/live.json" and a path with no file name,
  // such as one ending in a separator, are returned unchanged.
  if (!path.has_filename() || path.has_extension()) return path;
  fs::path target = path;
  target += ".";
  target += desk::kShowExtension;
  return target;
}

fs::path show_save_temporary(const fs::path& target) {
  fs::path temporary = target;
  // The target's own extension is replaced, so "live.json" becomes "live." plus kShowExtension
  // plus ".saving".
  temporary.replace_extension(std::string(desk::kShowExtension) + ".saving");
  return temporary;
}

boost::asio::awaitable<core::Result<desk::ShowState>> save_show(app::AppState& state,
                                                                std::optional<std::string> path,
                                                                const core::UtcClock& clock) {
  // One save at a time, and none while a desk is being replaced: each writes
  // its own temporary file and leaves the open show matching the desk.
  auto held = co_await state.desk_apply.lock();
  std::optional<fs::path> chosen;
  if (path) {
    chosen = fs::path(*path);
  } else {
    // With no path given, the open show's file is used, read under its own lock for this step
    // only.
    auto current = co_await state.current_show.lock();
    chosen = current->path;
  }
  // An untitled show with no path argument cannot be saved. The message points the operator to
  // Save Show As.
  if (!chosen) co_return core::fail("No show file yet \u2014 use Save Show As.");
  const fs::path target = show_save_target(*chosen);

  // The count is read before the desk is copied and is passed to set_saved_show, so edits made
  // after this point keep the show dirty.
  const std::uint64_t changes_seen = co_await desk::show_change_count(state.current_show);
  std::string text;
  {
    // The desk lock covers only serialization, so desk edits are not held up by the file write.
    auto desk = co_await state.desk.lock();
    text = desk::serialize_show_file(
        desk::show_file_from_desk(*desk, core::format_utc_timestamp(clock), std::string(context::product_version)));
  }

  // Owner read and write, and read for group and others, the 0644 pattern.
  constexpr auto kShowFileMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read;
  // The lambda captures target and text by reference. The coroutine awaits the write before either
  // leaves scope.
  auto write = [&target, &text] {
    return platform::replace_file(target, show_save_temporary(target), text, kShowFileMode);
  };
  auto written = co_await core::run_blocking(state.app_handle.runtime->blocking(), std::move(write));
  if (!written) co_return core::fail("Could not save the show: " + written.error());

  // set_saved_show's result, the saved show's state or its failure, is the reply.
  co_return co_await desk::set_saved_show(state.current_show, *state.app_handle.shell, target, changes_seen);
}

boost::asio::awaitable<desk::ShowState> show_state(app::AppState& state) {
  auto current = co_await state.current_show.lock();
  co_return desk::build_show_state(*current);
}

void register_show_commands(app::Dispatcher& dispatcher) {
  dispatcher.add_async("new_show", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return desk::serialize_show_state(co_await new_show(**state));
  });
  dispatcher.add_async("open_show", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto path = call.arg<std::string>("path");
    if (!path) co_return core::fail(path.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    auto opened = co_await app::load_show_file(**state, *path);
    if (!opened) co_return core::fail(std::move(opened.error()));
    co_return desk::serialize_show_state(*opened);
  });
  dispatcher.add_async("save_show", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto path = call.arg<std::optional<std::string>>("path");
    if (!path) co_return core::fail(path.error());
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    // The system clock dates the file at the time of the command.
    const core::UtcClock clock = core::system_utc_clock();
    auto saved = co_await save_show(**state, std::move(*path), clock);
    if (!saved) co_return core::fail(std::move(saved.error()));
    co_return desk::serialize_show_state(*saved);
  });
  dispatcher.add_async("show_state", [](CommandCall call) -> boost::asio::awaitable<Reply> {
    auto state = call.state();
    if (!state) co_return core::fail(state.error());
    co_return desk::serialize_show_state(co_await show_state(**state));
  });
}

}  // namespace tavrin::commands
