// The tally hub: the tally source settings it runs and the tally state it
// publishes. Shared by reference count; its source tasks reach it weakly.
#pragma once
#include "desk/desk.hpp"
#include "tally/tally_snapshot.hpp"

#include <functional>
#include <memory>
#include <mutex>

namespace tavrin::tally {

// Publishes a fresh snapshot; called whenever the status, the states or the
// discovered switchers change.
using TallyEmitter = std::function<void(TallySnapshot)>;

class TallyHub : public std::enable_shared_from_this<TallyHub> {
 public:
  // Kind none, no host or password, port 8099, status "Off", nothing
  // discovered, no source running.
  explicit TallyHub(TallyEmitter emit);

  // Copies of the settings it runs and of its published state.
  desk::TallyConfig config() const;
  TallySnapshot snapshot() const;

  // Returns at once. Settings equal to those applied last change nothing;
  // others are stored and the state is published again.
  void apply_tally_config(desk::TallyConfig config);

 private:
  const TallyEmitter emit_;
  mutable std::mutex mutex_;
  desk::TallyConfig config_;
  TallySnapshot state_;
  bool applied_ = false;
};

}  // namespace tavrin::tally
