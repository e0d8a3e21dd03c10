/*
 * Holds the page's channel under a mutex and the heartbeat as an atomic count of milliseconds
 * since the base instant plus one, so that 0 can mean "never". Readiness checks the heartbeat's
 * age first and the channel second. Every send copies the channel under the lock, sends outside
 * it, counts the outcome, and on a refusal clears the channel only if it is still the one that
 * refused.
 */
#include "ndi/page_link.hpp"

#include "ndi/ndi_log.hpp"

namespace tavrin::ndi {

PageLink::PageLink(std::shared_ptr<core::PageChannelSink> sink, Clock::time_point base, const NdiLog& log)
    : sink_(std::move(sink)), base_(base), log_(log) {}

std::uint64_t PageLink::elapsed_ms(Clock::time_point now) const {
  // Also keeps the subtraction below from wrapping when `now` is earlier than the base.
  if (now <= base_) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - base_).count());
}

void PageLink::attach(core::PageChannelId channel, Clock::time_point now) {
  {
    std::lock_guard lock(mutex_);
    channel_ = channel;
  }
  beat(now);
}

void PageLink::detach() {
  std::lock_guard lock(mutex_);
  channel_.reset();
}

// The +1 makes a beat at the base instant itself (0 ms) differ from the initial 0.
void PageLink::beat(Clock::time_point now) { heartbeat_.store(elapsed_ms(now) + 1); }

bool page_link_is_ready(const PageLink& link, PageLink::Clock::time_point now) {
  const std::uint64_t heartbeat = link.heartbeat_.load();
  if (heartbeat == 0) return false;
  const std::uint64_t elapsed = link.elapsed_ms(now);
  // The `elapsed > heartbeat` test stops the unsigned subtraction from wrapping. A beat at 1000 ms
  // stores 1001: at 13000 ms the gap is 11999 and the link is ready, but at 13001 ms it is not.
  if (elapsed > heartbeat && elapsed - heartbeat > 11999) return false;
  std::lock_guard lock(link.mutex_);
  return link.channel_.has_value();
}

template <typename Send>
void PageLink::send_with(Send send) {
  std::optional<core::PageChannelId> channel;
  {
    std::lock_guard lock(mutex_);
    channel = channel_;
  }
  if (!channel) return;
  // The mutex is not held here, so a slow sink does not block attach or detach.
  if (send(*sink_, *channel)) {
    sent_.fetch_add(1);
    return;
  }
  failed_.fetch_add(1);
  // `exchange` lets only the first refusal across all threads write to the log.
  if (!refusal_logged_.exchange(true))
    log_.append("the page's frame channel refused a frame; dropping it until the page asks again");
  std::lock_guard lock(mutex_);
  // A newer channel attached meanwhile stays.
  if (channel_ == channel) channel_.reset();
}

void send_to_page(PageLink& link, std::span<const std::uint8_t> message) {
  link.send_with([message](core::PageChannelSink& sink, core::PageChannelId channel) {
    return sink.send_to_channel(channel, message);
  });
}

void send_picture_to_page(PageLink& link, std::span<const std::uint8_t> message) {
  // Guards the `front()` call below.
  if (message.empty()) return;
  link.send_with([message](core::PageChannelSink& sink, core::PageChannelId channel) {
    return sink.send_picture_to_channel(channel, message.front(), message);
  });
}

}  // namespace tavrin::ndi
