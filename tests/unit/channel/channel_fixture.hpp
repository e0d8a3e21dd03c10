// A channel runtime on a test runtime, with its published states recorded.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "core/runtime.hpp"
#include "support/channel_strand.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::channel::test {

class ChannelFixture {
 public:
  explicit ChannelFixture(desk::ChannelConfig config = {}, std::size_t index = 2, ChannelTiming timing = {})
      : runtime_(std::make_shared<ChannelRuntime>(
            executor_.executor(), index, std::move(config),
            [this](std::size_t i, ChannelState state) {
              std::lock_guard lock(mutex_);
              EXPECT_EQ(i, runtime_->index);
              published_.push_back(std::move(state));
              published_at_.push_back(std::chrono::steady_clock::now());
            },
            [this](std::size_t i) {
              std::lock_guard lock(mutex_);
              stopped_recording_.push_back(i);
            },
            timing)) {}

  // The runtime's threads stop first, so that no task of the channel outlives
  // what it reports to; the channel's task handles then go while the
  // io_context their strands belong to still exists.
  ~ChannelFixture() {
    executor_.stop();
    runtime_.reset();
  }

  const std::shared_ptr<ChannelRuntime>& runtime() const { return runtime_; }
  // The channel's strand: what a test runs or spawns here may reach the
  // runtime's fields, as the channel's own tasks do.
  boost::asio::any_io_executor executor() { return runtime_->strand; }

  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return tavrin::test::run_async(runtime_->strand, std::move(task));
  }
  // Runs `body(runtime)` on the channel's strand and returns its result.
  template <typename F>
  auto on_strand(F body) {
    return tavrin::test::on_channel_strand(runtime_, std::move(body));
  }

  std::vector<ChannelState> published() const {
    std::lock_guard lock(mutex_);
    return published_;
  }
  // When each state of published() was published.
  std::vector<std::chrono::steady_clock::time_point> published_at() const {
    std::lock_guard lock(mutex_);
    return published_at_;
  }
  std::vector<std::size_t> stopped_recording() const {
    std::lock_guard lock(mutex_);
    return stopped_recording_;
  }

  // One field of the runtime, read or set on its strand.
  template <typename T>
  T read_field(T ChannelRuntime::*field) {
    return tavrin::test::read_field(runtime_, field);
  }
  template <typename T, typename Value>
  void write_field(T ChannelRuntime::*field, Value value) {
    tavrin::test::write_field(runtime_, field, std::move(value));
  }

  // The cached state as it stands.
  ChannelState state() {
    return run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<ChannelState> {
      co_return runtime->state;
    }(runtime_));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ChannelState> published_;
  std::vector<std::chrono::steady_clock::time_point> published_at_;
  std::vector<std::size_t> stopped_recording_;
  core::Runtime executor_{4};
  std::shared_ptr<ChannelRuntime> runtime_;
};

}  // namespace tavrin::channel::test
