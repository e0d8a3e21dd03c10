// The shared NDI state of the application: what the page and the recorder
// select, and how the engine learns the desk's channel sources.
#pragma once
#include "core/event_sink.hpp"
#include "ndi/channel_source.hpp"

#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin::ndi {

// Lists every desk channel's host, NDI source and enabled flag, in desk order.
using ChannelSourceLister = std::function<boost::asio::awaitable<std::vector<ChannelSourceEntry>>()>;

class NdiEngine {
 public:
  // No runtime loaded, no sources, no channel-source lister, slot 0 selected.
  // Every millisecond clock of NDI video counts from `base`.
  NdiEngine(std::shared_ptr<core::EventSink> shell, std::chrono::steady_clock::time_point base);

  std::chrono::steady_clock::time_point base() const { return base_; }

  // The lister can be set once; false (and `lister` dropped) when one is set.
  bool set_channel_source_lister(ChannelSourceLister lister);
  // The lister; empty while none is set.
  ChannelSourceLister channel_source_lister() const;

  // Selects the slot `index`, at most 7.
  void select_slot(std::size_t index);
  std::uint8_t selected_slot() const { return selected_slot_.load(); }

 private:
  const std::shared_ptr<core::EventSink> shell_;
  const std::chrono::steady_clock::time_point base_;
  mutable std::mutex mutex_;
  ChannelSourceLister lister_;
  std::atomic<std::uint8_t> selected_slot_{0};
};

}  // namespace tavrin::ndi
