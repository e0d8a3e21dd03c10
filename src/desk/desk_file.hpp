// The working desk file "desk.json": read once at start-up, rewritten in full
// after every desk change.
#pragma once
#include "core/async_mutex.hpp"
#include "desk/desk.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrin::desk {

// What start-up takes from desk.json.
struct WorkingDeskRead {
  Desk desk;  // normalised; the default desk when the file is missing or unreadable
  // The reader's error when a desk.json was there but could not be read.
  std::optional<std::string> unreadable;
};

// Reads desk.json at `path` (absent: the default desk). Never fails; a
// password that cannot be unsealed reads as empty, with a line on stderr.
WorkingDeskRead read_working_desk(const std::optional<std::filesystem::path>& path);

class DeskFile {
 public:
  // `path` absent: nothing is ever written. `unreadable` is the reader's error
  // for a desk.json that start-up could not read: before the first save
  // replaces it, that file is kept beside it as "desk.json.unreadable" (or
  // "desk.json.unreadable.1" and so on when earlier runs kept copies).
  // File work runs on `blocking` (the runtime's pool for blocking work).
  DeskFile(std::optional<std::filesystem::path> path, boost::asio::thread_pool& blocking,
           std::optional<std::string> unreadable = std::nullopt);

  const std::optional<std::filesystem::path>& path() const { return path_; }

  // Blocking: writes `desk` as the whole new content of desk.json (mode 0600,
  // folder 0700) through a flushed temporary file. Failures go to stderr.
  void write(const Desk& desk);

 private:
  friend boost::asio::awaitable<void> save_desk(core::Locked<Desk>& desk, DeskFile& file);

  std::optional<std::filesystem::path> path_;
  boost::asio::thread_pool& blocking_;
  std::optional<std::string> unreadable_;
  core::AsyncMutex save_order_;
};

// Writes the desk as it stands now to desk.json. Saves run one at a time, in
// the order they were asked for, and each takes its copy of the desk in that
// order, so the file always ends up holding the latest desk. The desk lock is
// held only for the copy. Never fails towards the caller.
boost::asio::awaitable<void> save_desk(core::Locked<Desk>& desk, DeskFile& file);

}  // namespace tavrin::desk
