// A Shell that records every event it is asked to send.
#pragma once
#include "app/shell.hpp"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavrin::test {

class RecordingShell : public app::Shell {
 public:
  struct Event {
    std::string name;
    nlohmann::json payload;
  };

  bool emit(std::string_view event, const nlohmann::json& payload) override {
    std::lock_guard lock(mutex_);
    events_.push_back({std::string(event), payload});
    return !fail_emits_;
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

  // Makes every later emit report failure (the event is still recorded).
  void fail_emits(bool fail) {
    std::lock_guard lock(mutex_);
    fail_emits_ = fail;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  bool fail_emits_ = false;
};

}  // namespace tavrin::test
