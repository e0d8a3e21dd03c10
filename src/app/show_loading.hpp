// Opening a show file: the loaded show replaces the working desk.
#pragma once
#include "core/result.hpp"
#include "desk/desk.hpp"
#include "desk/show_state.hpp"

#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin::app {

struct AppState;

// What replacing the desk left in place.
struct ReplacedDesk {
  desk::Desk desk;        // as applied: eight channels
  desk::ShowState show;   // the open show now
};

// Replaces the whole working desk with `build(current desk)` under the
// desk-apply lock: every channel restarted, the desk's tally settings applied,
// "desk-reloaded" sent, then `path` made the open show ("show-state").
boost::asio::awaitable<ReplacedDesk> replace_desk(AppState& state, std::function<desk::Desk(desk::Desk)> build,
                                                  std::optional<std::filesystem::path> path);

// Reads the show at `path` and, when it is one this build can open, puts its
// desk in place (every channel restarted), applies its tally settings, sends
// "desk-reloaded", makes it the open show ("show-state") and sends
// "camera-state-loaded" when it holds stored camera settings. A failure is the
// message for the operator and changes nothing.
boost::asio::awaitable<core::Result<desk::ShowState>> load_show_file(AppState& state, std::filesystem::path path);

// load_show_file, with a failure sent to the page as "show-error".
boost::asio::awaitable<void> open_show_or_report(std::shared_ptr<AppState> state, std::filesystem::path path);

// The start-up task for a show named on the command line: waits `delay`,
// then opens it as open_show_or_report does.
boost::asio::awaitable<void> open_launch_show_task(std::shared_ptr<AppState> state, std::filesystem::path path,
                                                   std::chrono::nanoseconds delay);

}  // namespace tavrin::app
