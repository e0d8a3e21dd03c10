/*
 * Runs one job split into bands over a fixed set of worker threads, each bound to one band number.
 * run publishes the job and bumps phase_. Each worker wakes on a phase it has not seen, runs its
 * band if it is below count_, and decrements running_. The caller runs band 0 itself and waits
 * until running_ reaches zero.
 */
#include "ndi/band_pool.hpp"

#include <algorithm>
#include <thread>

namespace tavrin::ndi {

std::size_t preview_worker_limit() {
  const unsigned count = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when the count is unknown.
  return count == 0 ? 2 : std::min<std::size_t>(count, 8);
}

BandPool::BandPool(const std::string& name, std::size_t bands) {
  for (std::size_t band = 1; band < bands; ++band) {
    auto thread = platform::spawn_thread(name + "-" + std::to_string(band), 0, [this, band] { work(band); });
    // Stopping at the first failure keeps the worker bands contiguous from 1, which capacity()
    // relies on.
    if (!thread) break;
    workers_.push_back(std::move(*thread));
  }
}

BandPool::~BandPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  start_.notify_all();
  workers_.clear();  // joins
}

void BandPool::run(std::size_t count, const std::function<void(std::size_t)>& job) {
  count = std::clamp<std::size_t>(count, 1, capacity());
  if (count > 1) {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    running_ = count - 1;
    // The new phase number is what releases the workers; a wake-up without a new phase runs
    // nothing again.
    ++phase_;
  }
  if (count > 1) start_.notify_all();
  job(0);
  if (count == 1) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void BandPool::work(std::size_t band) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    start_.wait(lock, [&] { return stopping_ || phase_ != seen; });
    if (stopping_) return;
    seen = phase_;
    // A worker above count_ skips the phase without touching running_, which counted only bands 1
    // .. count - 1.
    if (band >= count_) continue;
    const auto* job = job_;
    lock.unlock();
    (*job)(band);
    lock.lock();
    if (--running_ == 0) done_.notify_one();
  }
}

}  // namespace tavrin::ndi
