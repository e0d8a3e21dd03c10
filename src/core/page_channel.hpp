// A page's binary message channel as the core knows it: the number the page
// gave it (a command argument names one as the text "__CHANNEL__:<id>"), and
// where the core's binary messages to such channels go. The shell implements
// the sink; tests use the recording fake in tests/support/recording_channel_sink.hpp.
#pragma once
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrin::core {

class JsonReader;

struct PageChannelId {
  std::uint64_t value = 0;
  friend bool operator==(PageChannelId, PageChannelId) = default;
};

// "__CHANNEL__:" followed by the id in decimal (no sign, no leading zero
// beyond a lone 0, at most 64 bits); anything else gives none.
std::optional<PageChannelId> parse_page_channel(std::string_view text);

// A command argument holding a page channel.
Result<void> read_json(JsonReader& in, PageChannelId& out);

class PageChannelSink {
 public:
  virtual ~PageChannelSink() = default;

  // Queues `bytes` as one binary message on the page channel `channel`,
  // after every message queued before it; it is never dropped once queued.
  // False (and nothing queued) when no open page connection has named that
  // channel or its backlog is full. Called from any thread; never waits on
  // the window's thread.
  virtual bool send_to_channel(PageChannelId channel, std::span<const std::uint8_t> bytes) = 0;

  // Queues `bytes` as the newest picture of `stream` on `channel`: it takes
  // the place of a picture of that stream still waiting to be written, so
  // that a page slower than the pictures gets the newest one instead of a
  // backlog. Otherwise as send_to_channel.
  virtual bool send_picture_to_channel(PageChannelId channel, std::uint8_t stream,
                                       std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace tavrin::core
