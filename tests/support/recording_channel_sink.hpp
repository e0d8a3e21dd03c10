// A page-channel sink that records every message it is asked to send and
// accepts those for the one channel a test opens.
#pragma once
#include "core/page_channel.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace tavrin::test {

class RecordingChannelSink : public core::PageChannelSink {
 public:
  struct Message {
    core::PageChannelId channel;
    std::vector<std::uint8_t> bytes;
    // The stream of a message sent as a picture; none: sent in order.
    std::optional<std::uint8_t> picture_of;
  };

  // Records the message; refused (and still recorded) unless it is for the
  // open channel.
  bool send_to_channel(core::PageChannelId channel, std::span<const std::uint8_t> bytes) override {
    return record({channel, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
  }
  bool send_picture_to_channel(core::PageChannelId channel, std::uint8_t stream,
                               std::span<const std::uint8_t> bytes) override {
    return record({channel, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), stream});
  }

  // Makes sends to `channel` accepted; none: every send is refused.
  void open_channel(std::optional<core::PageChannelId> channel) {
    std::lock_guard lock(mutex_);
    open_ = channel;
  }

  std::vector<Message> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  bool record(Message message) {
    std::lock_guard lock(mutex_);
    const bool open = open_ && *open_ == message.channel;
    messages_.push_back(std::move(message));
    return open;
  }

  mutable std::mutex mutex_;
  std::vector<Message> messages_;
  std::optional<core::PageChannelId> open_;
};

}  // namespace tavrin::test
