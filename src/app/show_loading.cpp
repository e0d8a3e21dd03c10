/*
 * Implements show opening. replace_desk swaps the working desk inside a desk edit, load_show_file
 * reads the file on the blocking pool and then calls replace_desk, and the two outer tasks add
 * error reporting and a start-up delay. The desk changes only after the file has been read
 * successfully.
 */
#include "app/show_loading.hpp"

#include "app/app_state.hpp"
#include "core/json_writer.hpp"
#include "core/run_blocking.hpp"
#include "core/runtime.hpp"
#include "core/timeout.hpp"
#include "app/desk_apply.hpp"
#include "app/desk_edit.hpp"
#include "desk/desk_json_write.hpp"
#include "desk/show_convert.hpp"
#include "desk/show_file_open.hpp"

namespace tavrin::app {

boost::asio::awaitable<ReplacedDesk> replace_desk(AppState& state, std::function<desk::Desk(desk::Desk)> build,
                                                  std::optional<std::filesystem::path> path) {
  ReplacedDesk replaced;
  // Applying the desk saves desk.json and tells the control port itself.
  DeskEdit edit = [&](const core::AsyncMutex::Guard& held) -> boost::asio::awaitable<void> {
    desk::Desk current;
    {
      auto desk = co_await state.desk.lock();
      current = snapshot_desk(*desk);
    }
    replaced.desk = co_await apply_desk_to_channels(state, build(std::move(current)), true, held);
    // The tally settings come from the desk as applied, not from the one build received.
    state.tally_hub->apply_tally_config(replaced.desk.tally);
  };
  // The outer optional asks commit_desk_edit to set the open show, and the inner one carries the
  // path, which may be none.
  DeskEditSteps steps{.save = false, .open_show = std::optional<std::optional<std::filesystem::path>>(std::in_place, std::move(path))};
  auto opened = co_await commit_desk_edit(state, std::move(edit), std::move(steps));
  replaced.show = std::move(*opened);
  co_return replaced;
}

boost::asio::awaitable<core::Result<desk::ShowState>> load_show_file(AppState& state, std::filesystem::path path) {
  // The path is copied into the reader because the original is moved into replace_desk afterwards.
  auto read = [path] { return desk::read_show_file(path); };
  auto show = co_await core::run_blocking(state.app_handle.runtime->blocking(), std::move(read));
  // A read failure returns here, before replace_desk runs, so the desk and the open show stay as
  // they were.
  if (!show) co_return core::fail(std::move(show.error()));

  auto from_show = [show = std::move(*show)](desk::Desk current) { return desk_from_show(show, current); };
  auto replacing = replace_desk(state, std::move(from_show), std::move(path));
  auto [applied, opened] = co_await std::move(replacing);
  Shell& shell = *state.app_handle.shell;
  // A show with no stored cameras, or none at all, sends no "camera-state-loaded".
  if (applied.cameraState && !applied.cameraState->cameras.empty())
    shell.emit_text("camera-state-loaded", desk::serialize_camera_state(*applied.cameraState));
  co_return opened;
}

boost::asio::awaitable<void> open_show_or_report(std::shared_ptr<AppState> state, std::filesystem::path path) {
  auto opened = co_await load_show_file(*state, std::move(path));
  if (opened) co_return;
  std::string message;
  // The error text is written as a JSON string literal, so the event's payload is valid JSON.
  core::append_json_string(message, opened.error());
  state->app_handle.shell->emit_text("show-error", message);
}

boost::asio::awaitable<void> open_launch_show_task(std::shared_ptr<AppState> state, std::filesystem::path path,
                                                   std::chrono::nanoseconds delay) {
  // The show opens only after the delay. A failure there is reported as "show-error" and is not
  // returned.
  co_await core::sleep_for(delay);
  co_await open_show_or_report(std::move(state), std::move(path));
}

}  // namespace tavrin::app
