// The workers of one preview encoder, kept for the encoder's life: a phase
// runs one job per band of rows, band 0 on the calling thread and the others
// on the workers, and ends when every band has finished.
#pragma once
#include "platform/named_thread.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::ndi {

// The processor count capped at 8; 2 when it cannot be had.
std::size_t preview_worker_limit();

class BandPool {
 public:
  // Starts up to `bands - 1` workers named after `name`; a worker that cannot
  // be started leaves the pool with fewer bands.
  BandPool(const std::string& name, std::size_t bands = preview_worker_limit());
  ~BandPool();
  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  // How many bands a phase can run at once (at least 1).
  std::size_t capacity() const { return workers_.size() + 1; }

  // Runs job(band) for every band 0 .. count - 1 (count at most capacity())
  // and returns when all have finished. One phase at a time.
  void run(std::size_t count, const std::function<void(std::size_t band)>& job);

 private:
  void work(std::size_t band);

  std::mutex mutex_;
  std::condition_variable start_;
  std::condition_variable done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0;
  std::size_t running_ = 0;
  std::uint64_t phase_ = 0;
  bool stopping_ = false;
  std::vector<platform::NamedThread> workers_;
};

}  // namespace tavrin::ndi
