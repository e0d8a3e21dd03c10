// A Shell that records every event it is asked to send.
#pragma once
#include "app/shell.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin::test {

class RecordingShell : public app::Shell {
 public:
  struct Event {
    std::string name;
    nlohmann::json payload;  // parsed from `text`
    std::string text;        // the payload exactly as it was sent
  };

  bool emit_text(std::string_view event, std::string_view payload_json) override {
    std::lock_guard lock(mutex_);
    if (auto fault = emit_faults_.find(event); fault != emit_faults_.end()) throw std::runtime_error(fault->second);
    events_.push_back({std::string(event), nlohmann::json::parse(payload_json), std::string(payload_json)});
    return !fail_emits_;
  }

  core::Result<void> install_menu() override {
    std::lock_guard lock(mutex_);
    ++menus_installed_;
    if (menu_error_) return core::fail(*menu_error_);
    return {};
  }

  core::Result<void> open_recording_window() override {
    std::lock_guard lock(mutex_);
    ++recording_windows_opened_;
    return {};
  }

  // Keeps the first title of each clips window, as the shell does.
  core::Result<void> open_clips_window(std::size_t index, const std::string& title) override {
    std::lock_guard lock(mutex_);
    clips_windows_.try_emplace(index, title);
    return {};
  }

  // The clips windows opened, by channel index, with their titles.
  std::map<std::size_t, std::string> clips_windows() const {
    std::lock_guard lock(mutex_);
    return clips_windows_;
  }

  int recording_windows_opened() const {
    std::lock_guard lock(mutex_);
    return recording_windows_opened_;
  }

  std::vector<Event> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<Event> events_named(std::string_view name) const {
    std::vector<Event> out;
    for (auto& e : events())
      if (e.name == name) out.push_back(e);
    return out;
  }

  // Forgets the events named `name` recorded so far.
  void forget(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::erase_if(events_, [name](const Event& event) { return event.name == name; });
  }

  // Makes every later emit report failure (the event is still recorded).
  void fail_emits(bool fail) {
    std::lock_guard lock(mutex_);
    fail_emits_ = fail;
  }

  // Makes every later emit of `event` throw `what` (none: stop), as a fault
  // of the shell would.
  void throw_on_emit(std::string event, std::optional<std::string> what) {
    std::lock_guard lock(mutex_);
    if (what)
      emit_faults_.insert_or_assign(std::move(event), std::move(*what));
    else
      emit_faults_.erase(event);
  }

  // Makes install_menu fail with `error`.
  void fail_menu(std::string error) {
    std::lock_guard lock(mutex_);
    menu_error_ = std::move(error);
  }

  int menus_installed() const {
    std::lock_guard lock(mutex_);
    return menus_installed_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  bool fail_emits_ = false;
  std::map<std::string, std::string, std::less<>> emit_faults_;
  std::optional<std::string> menu_error_;
  int recording_windows_opened_ = 0;
  std::map<std::size_t, std::string> clips_windows_;
  int menus_installed_ = 0;
};

}  // namespace tavrin::test
