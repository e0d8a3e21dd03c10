// The open show: which show file the desk came from and whether the desk has
// changed since, and its public form, the payload of "show-state".
#pragma once
#include "core/event_sink.hpp"
#include "core/async_mutex.hpp"

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::desk {

struct CurrentShow {
  std::optional<std::filesystem::path> path;  // absent for an untitled show
  bool dirty = false;
  // Counts every mark_show_dirty, so that a save can tell whether the desk
  // changed after it took its copy.
  std::uint64_t changes = 0;
};

struct ShowState {
  std::string name;
  std::optional<std::string> path;
  bool dirty = false;
  bool operator==(const ShowState&) const = default;
};

// The display name is the file name less its last extension ("Untitled"
// without a path or a file name); text that is not valid UTF-8 shows as U+FFFD.
ShowState build_show_state(const CurrentShow& current);

// {"name":…,"path":…,"dirty":…}, compact, in that key order.
std::string serialize_show_state(const ShowState& state);

// Sends "show-state" to every window; false when the shell could not send it.
bool emit_show_state(core::EventSink& shell, const ShowState& state);

// Marks the show changed (and counts the change). Only the change from clean
// to dirty sends "show-state".
boost::asio::awaitable<void> mark_show_dirty(core::Locked<CurrentShow>& current, core::EventSink& shell);

// Makes `path` (none for a new show) the open show, clean, and always sends
// "show-state". Returns the new state.
boost::asio::awaitable<ShowState> set_current_show(core::Locked<CurrentShow>& current, core::EventSink& shell,
                                                   std::optional<std::filesystem::path> path);

// The change count now: read it before copying the desk for a save.
boost::asio::awaitable<std::uint64_t> show_change_count(core::Locked<CurrentShow>& current);

// Makes `path`, just written from a copy of the desk taken after the change
// count was `changes_seen`, the open show and sends "show-state". The show is
// clean only when no change has been counted since; otherwise it stays dirty,
// since the file lacks that change.
boost::asio::awaitable<ShowState> set_saved_show(core::Locked<CurrentShow>& current, core::EventSink& shell,
                                                 std::filesystem::path path, std::uint64_t changes_seen);

}  // namespace tavrin::desk
