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
  out["path"] = state.path ? nlohmann::ordered_json(*state.path) : nlohmann::ordered_json(nullptr);
  out["dirty"] = state.dirty;
  return out;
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

bool emit_show_state(app::Shell& shell, const ShowState& state) {
  return shell.emit("show-state", nlohmann::json(to_json(state)));
}

boost::asio::awaitable<void> mark_show_dirty(core::Locked<CurrentShow>& current, app::Shell& shell) {
  ShowState state;
  {
    auto show = co_await current.lock();
    if (show->dirty) co_return;
    show->dirty = true;
    state = build_show_state(*show);
  }
  emit_show_state(shell, state);
}

boost::asio::awaitable<ShowState> set_current_show(core::Locked<CurrentShow>& current, app::Shell& shell,
                                                   std::optional<std::filesystem::path> path) {
  ShowState state;
  {
    auto show = co_await current.lock();
    show->path = std::move(path);
    show->dirty = false;
    state = build_show_state(*show);
  }
  emit_show_state(shell, state);
  co_return state;
}

}  // namespace tavrin::desk
