// The page's frame channel as NDI video holds it: the channel the latest
// ndi_start named, the page's heartbeat, and the counts of messages the
// channel accepted and refused. Shared by every receiver, encoder and meter
// thread.
#pragma once
#include "core/page_channel.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace tavrin::ndi {

class NdiLog;

class PageLink {
 public:
  using Clock = std::chrono::steady_clock;

  // No channel, heartbeat 0 (never), counts 0. `base` is the NDI engine's
  // base instant; `sink` carries the messages to the page.
  PageLink(std::shared_ptr<core::PageChannelSink> sink, Clock::time_point base, const NdiLog& log);

  // ndi_start: replaces the channel and sets the heartbeat.
  void attach(core::PageChannelId channel, Clock::time_point now = Clock::now());
  // ndi_stop: removes the channel.
  void detach();
  // ndi_alive: sets the heartbeat.
  void beat(Clock::time_point now = Clock::now());

  std::uint64_t sent() const { return sent_.load(); }
  std::uint64_t failed() const { return failed_.load(); }

  // Whether messages should be made for the page: a channel is attached and
  // the last heartbeat is at most 12000 ms old (whole milliseconds).
  friend bool page_link_is_ready(const PageLink& link, Clock::time_point now);
  // Sends one message or drops it. A refusal detaches the channel until the
  // next attach; the first refusal of the link is logged.
  friend void send_to_page(PageLink& link, std::span<const std::uint8_t> message);
  // The same for a picture message, whose first byte (its tag) names its
  // stream: a newer picture of the stream replaces one still waiting.
  friend void send_picture_to_page(PageLink& link, std::span<const std::uint8_t> message);

 private:
  // Sends over the attached channel with `send`, counts, and detaches the
  // channel on a refusal.
  template <typename Send>
  void send_with(Send send);

  // Milliseconds from the base instant to `now`, 0 before it.
  std::uint64_t elapsed_ms(Clock::time_point now) const;

  const std::shared_ptr<core::PageChannelSink> sink_;
  const Clock::time_point base_;
  const NdiLog& log_;
  mutable std::mutex mutex_;
  std::optional<core::PageChannelId> channel_;
  std::atomic<std::uint64_t> heartbeat_{0};
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> failed_{0};
  std::atomic<bool> refusal_logged_{false};
};

bool page_link_is_ready(const PageLink& link, PageLink::Clock::time_point now = PageLink::Clock::now());
void send_to_page(PageLink& link, std::span<const std::uint8_t> message);
void send_picture_to_page(PageLink& link, std::span<const std::uint8_t> message);

}  // namespace tavrin::ndi
