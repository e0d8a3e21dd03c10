/*
 * Tracks which show file is open and whether the desk has changed since, behind an async lock, and
 * publishes its public form as "show-state". Each change builds the ShowState while holding the
 * lock and emits it only after the lock is released. Saves depend on a change counter:
 * show_change_count is read before the desk is copied, and set_saved_show passes that count back
 * so that a change made during the write keeps the show dirty.
 */
#include "desk/show_state.hpp"

#include "core/file_name.hpp"
#include "core/json_writer.hpp"
#include "core/unicode.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::desk {
namespace {

nlohmann::ordered_json to_json(const ShowState& state) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["name"] = state.name;
  out["path"] = core::json_or_null(state.path);
  out["dirty"] = state.dirty;
  return out;
}

// Sets the open show's path and clears its dirty flag, unless a change was
// counted after `clean_unless_changed_since`; then sends "show-state".
boost::asio::awaitable<ShowState> replace_show(core::Locked<CurrentShow>& current, core::EventSink& shell,
                                               std::optional<std::filesystem::path> path,
                                               std::optional<std::uint64_t> clean_unless_changed_since) {
  ShowState state;
  {
    auto show = co_await current.lock();
    show->path = std::move(path);
    // With no count (opening a show or starting a new one) the show always becomes clean. With a
    // count, for example changes_seen 4 while changes is now 5, dirty is left as it was.
    if (!clean_unless_changed_since || show->changes == *clean_unless_changed_since) show->dirty = false;
    state = build_show_state(*show);
  }
  emit_show_state(shell, state);
  co_return state;
}

}  // namespace

ShowState build_show_state(const CurrentShow& current) {
  if (!current.path) return {"Untitled", std::nullopt, current.dirty};
  const std::string path = current.path->string();
  const auto file = core::path_file_name(path);
  return {file ? core::decode_utf8_lossy(core::file_stem(*file)) : "Untitled", core::decode_utf8_lossy(path),
          current.dirty};
}

std::string serialize_show_state(const ShowState& state) { return core::write_json_compact(to_json(state)); }

// The shell's result is passed back, but replace_show and mark_show_dirty ignore it.
bool emit_show_state(core::EventSink& shell, const ShowState& state) {
  return shell.emit_text("show-state", serialize_show_state(state));
}

boost::asio::awaitable<void> mark_show_dirty(core::Locked<CurrentShow>& current, core::EventSink& shell) {
  ShowState state;
  {
    auto show = co_await current.lock();
    ++show->changes;
    // When the show is already dirty, the count still rises but nothing is sent, so a run of edits
    // emits a single event.
    if (show->dirty) co_return;
    show->dirty = true;
    state = build_show_state(*show);
  }
  emit_show_state(shell, state);
}

boost::asio::awaitable<ShowState> set_current_show(core::Locked<CurrentShow>& current, core::EventSink& shell,
                                                   std::optional<std::filesystem::path> path) {
  return replace_show(current, shell, std::move(path), std::nullopt);
}

boost::asio::awaitable<std::uint64_t> show_change_count(core::Locked<CurrentShow>& current) {
  auto show = co_await current.lock();
  co_return show->changes;
}

boost::asio::awaitable<ShowState> set_saved_show(core::Locked<CurrentShow>& current, core::EventSink& shell,
                                                 std::filesystem::path path, std::uint64_t changes_seen) {
  return replace_show(current, shell, std::move(path), changes_seen);
}

}  // namespace tavrin::desk
