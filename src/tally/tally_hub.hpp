// The tally hub: the tally source settings it runs, the one source task that
// follows the switcher, and the tally state it publishes. Shared by reference
// count; its source tasks reach it only weakly, through the setters below,
// with the generation they were started in.
#pragma once
#include "core/task_handle.hpp"
#include "desk/desk.hpp"
#include "tally/tally_snapshot.hpp"
#include "tally/tally_sources.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::tally {

// Publishes a fresh snapshot; called whenever the status, the states or the
// discovered switchers change, and on every restart.
using TallyEmitter = std::function<void(TallySnapshot)>;

class TallyHub : public std::enable_shared_from_this<TallyHub> {
 public:
  // Kind none, no host or password, port 8099, status "Off", nothing
  // discovered, no source running. Source tasks run on `executor` with
  // `timings`. Nothing is published yet.
  TallyHub(boost::asio::any_io_executor executor, TallyEmitter emit, TallySourceTimings timings = {});
  // Stops the running source.
  ~TallyHub();
  TallyHub(const TallyHub&) = delete;
  TallyHub& operator=(const TallyHub&) = delete;

  // Copies of the settings it runs and of its published state.
  desk::TallyConfig get_tally_config() const;
  TallySnapshot get_tally_snapshot() const;

  // Returns at once. Once a configuration has been applied, an equal one
  // (kind, port, and host and password byte for byte) changes nothing; any
  // other is stored and the source restarts.
  void apply_tally_config(desk::TallyConfig config);

  // Stops the running source without waiting for it, empties the states (and
  // the discovered switchers unless the kind is relvo), starts the source of
  // the stored settings ("Connecting…") or stays idle ("Off") when there is
  // nothing to connect to, and publishes the state, changed or not.
  void restart_tally_source();

  // Stops the running source and waits for it to end. Nothing is published;
  // a later restart starts a source again.
  boost::asio::awaitable<void> stop_tally_source();

 private:
  friend void set_tally_status(const std::weak_ptr<TallyHub>&, std::uint64_t, std::string);
  friend void set_tally_states(const std::weak_ptr<TallyHub>&, std::uint64_t, TallyStates);
  friend void set_discovered_relvo(const std::weak_ptr<TallyHub>&, std::uint64_t, std::vector<std::string>);

  // Stores `value` in `field` when `generation` is the current one and the
  // value differs from the stored one, then publishes.
  template <typename T>
  void update(std::uint64_t generation, T TallySnapshot::*field, T value);
  // Emits `snapshot` unless one taken later under the lock (a higher
  // `sequence`) has been emitted already.
  void publish(std::uint64_t sequence, TallySnapshot snapshot);

  const boost::asio::any_io_executor executor_;
  const TallyEmitter emit_;
  const TallySourceTimings timings_;

  mutable std::mutex mutex_;
  desk::TallyConfig config_;
  TallySnapshot state_;
  core::TaskHandle task_;
  std::uint64_t generation_ = 0;
  bool applied_ = false;
  std::uint64_t snapshots_taken_ = 0;

  // Orders the emits: held while one runs, never together with `mutex_`.
  std::mutex emit_mutex_;
  std::uint64_t last_emitted_ = 0;
};

// The setters of the source tasks. Each does nothing when the hub is gone,
// when `generation` is no longer the hub's (a source replaced by a restart),
// or when the value equals the stored one; otherwise it stores the value and
// publishes the state.
void set_tally_status(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation, std::string status);
void set_tally_states(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation, TallyStates states);
void set_discovered_relvo(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation,
                          std::vector<std::string> names);

}  // namespace tavrin::tally
