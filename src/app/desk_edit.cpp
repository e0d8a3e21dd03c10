/*
 * Runs one desk edit and its follow-up steps while the desk-edit lock is held for the whole
 * sequence. Concurrent edits therefore save, mark the show, notify the page and queue their
 * notices strictly one after another.
 */
#include "app/desk_edit.hpp"

#include "app/app_state.hpp"

namespace tavrin::app {

boost::asio::awaitable<std::optional<desk::ShowState>> commit_desk_edit(AppState& state, DeskEdit edit,
                                                                        DeskEditSteps steps) {
  auto held = co_await state.desk_apply.lock();
  // The edit gets the guard and only builds its awaitable here; awaiting it before the save makes
  // desk.json hold the edited desk.
  auto editing = edit(held);
  co_await std::move(editing);
  if (steps.save) co_await desk::save_desk(state.desk, state.desk_file);
  Shell& shell = *state.app_handle.shell;
  // Opening a show leaves it clean, so marking it dirty is skipped in that case.
  if (!steps.open_show) co_await desk::mark_show_dirty(state.current_show, shell);
  shell.emit_text("desk-reloaded", "null");
  std::optional<desk::ShowState> opened;
  if (steps.open_show) opened = co_await desk::set_current_show(state.current_show, shell, std::move(*steps.open_show));
  if (steps.notice) control::push_update_notice(*state.control_server, *steps.notice);
  co_return opened;
}

}  // namespace tavrin::app
