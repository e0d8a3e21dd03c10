#include "tally/tally_hub.hpp"

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace tavrin::tally {
namespace {

// Starting a task may run its first steps at once on the calling thread when
// that thread runs the executor; a source started under the hub's lock must
// not reach the setters before the lock is released, so it begins by
// yielding the thread.
boost::asio::awaitable<void> after_yielding(boost::asio::awaitable<void> task) {
  auto executor = co_await boost::asio::this_coro::executor;
  co_await boost::asio::post(executor, boost::asio::use_awaitable);
  co_await std::move(task);
}

}  // namespace

TallyHub::TallyHub(boost::asio::any_io_executor executor, TallyEmitter emit, TallySourceTimings timings)
    : executor_(std::move(executor)), emit_(std::move(emit)), timings_(timings), state_{"Off", {}, {}} {}

TallyHub::~TallyHub() { task_.abort(); }

desk::TallyConfig TallyHub::get_tally_config() const {
  std::lock_guard lock(mutex_);
  return config_;
}

TallySnapshot TallyHub::get_tally_snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void TallyHub::apply_tally_config(desk::TallyConfig config) {
  {
    std::lock_guard lock(mutex_);
    if (applied_ && config == config_) return;
    applied_ = true;
    config_ = std::move(config);
  }
  restart_tally_source();
}

void TallyHub::restart_tally_source() {
  TallySnapshot published;
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    applied_ = true;
    task_.abort();
    task_ = {};
    ++generation_;
    state_.states.clear();
    if (config_.kind != desk::TallyKind::Relvo) state_.discoveredRelvo.clear();
    if (tally_source_wanted(config_)) {
      state_.status = "Connecting…";
      if (auto task = make_tally_source_task(config_, weak_from_this(), generation_, timings_))
        task_ = core::TaskHandle::spawn(executor_, after_yielding(std::move(*task)));
    } else {
      state_.status = "Off";
    }
    published = state_;
    sequence = ++snapshots_taken_;
  }
  publish(sequence, std::move(published));
}

boost::asio::awaitable<void> TallyHub::stop_tally_source() {
  core::TaskHandle task;
  {
    std::lock_guard lock(mutex_);
    task = std::move(task_);
    task_ = {};
    // What the stopped source still reports is left out.
    ++generation_;
  }
  task.abort();
  co_await task.ended();
}

template <typename T>
void TallyHub::update(std::uint64_t generation, T TallySnapshot::*field, T value) {
  TallySnapshot published;
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    if (generation != generation_ || state_.*field == value) return;
    state_.*field = std::move(value);
    published = state_;
    sequence = ++snapshots_taken_;
  }
  publish(sequence, std::move(published));
}

void TallyHub::publish(std::uint64_t sequence, TallySnapshot snapshot) {
  // A restart's snapshot and the first report of the source it started are
  // taken in that order under the lock but may reach this point the other way
  // round, on two threads; the older one is then stale and is dropped.
  std::lock_guard lock(emit_mutex_);
  if (sequence <= last_emitted_) return;
  last_emitted_ = sequence;
  emit_(std::move(snapshot));
}

void set_tally_status(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation, std::string status) {
  if (auto strong = hub.lock()) strong->update(generation, &TallySnapshot::status, std::move(status));
}

void set_tally_states(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation, TallyStates states) {
  if (auto strong = hub.lock()) strong->update(generation, &TallySnapshot::states, std::move(states));
}

void set_discovered_relvo(const std::weak_ptr<TallyHub>& hub, std::uint64_t generation,
                          std::vector<std::string> names) {
  if (auto strong = hub.lock())
    strong->update(generation, &TallySnapshot::discoveredRelvo, std::move(names));
}

}  // namespace tavrin::tally
