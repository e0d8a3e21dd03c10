#include "desk/show_state.hpp"

#include "core/text.hpp"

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

// The last component of the path, ignoring trailing separators; none for a
// root or a path that ends in "." or "..".
std::optional<std::string> file_name(const std::filesystem::path& path) {
  std::filesystem::path trimmed = path;
  while (!trimmed.has_filename() && trimmed.has_relative_path()) trimmed = trimmed.parent_path();
  const std::string name = trimmed.filename().string();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

}  // namespace

ShowState build_show_state(const CurrentShow& current) {
  if (!current.path) return {"Untitled", std::nullopt, current.dirty};
  std::string name = "Untitled";
  if (auto file = file_name(*current.path)) {
    const auto dot = file->rfind('.');
    name = dot == std::string::npos || dot == 0 ? *file : file->substr(0, dot);
  }
  return {core::lossy_utf8(name), core::lossy_utf8(current.path->string()), current.dirty};
}

std::string serialize_show_state(const ShowState& state) { return to_json(state).dump(); }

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
