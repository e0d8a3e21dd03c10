// The one sequence by which a change reaches the desk.
#pragma once
#include "control/update_notice.hpp"
#include "core/async_mutex.hpp"
#include "desk/show_state.hpp"

#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <optional>

namespace tavrin::app {

struct AppState;

// Changes the desk (and mirrors what it changed into the channel runtimes).
// It runs under the desk-edit lock, `held`, and takes the desk lock itself.
using DeskEdit = std::function<boost::asio::awaitable<void>(const core::AsyncMutex::Guard& held)>;

// What follows an edit.
struct DeskEditSteps {
  bool save = true;  // false: the edit has saved desk.json itself
  // By default the show is marked dirty. With a value, the show becomes that
  // file (none: untitled) and clean instead, once the page has been told.
  std::optional<std::optional<std::filesystem::path>> open_show;
  std::optional<control::UpdateNotice> notice;  // for the control port's clients
};

// Under the desk-edit lock, so that edits reach desk.json, the show state and
// the page in the order they were made: runs `edit`, saves desk.json, marks
// the show dirty (or opens the show of `steps`), sends "desk-reloaded" to the
// page and queues the control notice. Gives the show state when a show was
// opened.
boost::asio::awaitable<std::optional<desk::ShowState>> commit_desk_edit(AppState& state, DeskEdit edit,
                                                                        DeskEditSteps steps = {});

}  // namespace tavrin::app
