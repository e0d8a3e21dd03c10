// The page socket: one loopback WebSocket endpoint between the pages and the
// core, served on a thread of its own so that nothing on it waits for the
// window's thread. Binary frames to a page carry the messages of the frame
// channel it named (NDI pictures and levels); text frames carry the page's
// command calls and their replies, as JSON objects. It binds 127.0.0.1 on a
// random port and refuses the upgrade unless the request carries the run's
// token and comes from the origin the windows load the page from.
#pragma once
#include "app/invocation.hpp"
#include "context/page_source.hpp"
#include "core/page_channel.hpp"
#include "core/result.hpp"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace tavrin::shell {

// What a page needs to open the socket: "ws://127.0.0.1:<port>/" and the
// token it adds as the query "?token=<token>".
struct PageSocketAddress {
  QString url;
  QString token;
};

class PageSocketServer {
 public:
  // The most bytes a connection may have waiting to be written; a message
  // that would pass it is refused.
  static constexpr std::int64_t kBacklogLimit = 8 * 1024 * 1024;
  // The most command calls a connection may have waiting for their replies.
  static constexpr int kCallsInFlight = 256;

  // Takes a command call on the socket thread, as the bridge's handler does
  // on the main thread: false when no command has the name.
  using CallHandler = std::function<bool(app::Invocation)>;

  // Starts the thread and listens; the error is the system's text. Calls
  // pass the same gate as the bridge's, with the connection's origin.
  static core::Result<std::unique_ptr<PageSocketServer>> start(context::PageSource source, CallHandler calls);
  ~PageSocketServer();
  PageSocketServer(const PageSocketServer&) = delete;
  PageSocketServer& operator=(const PageSocketServer&) = delete;

  const PageSocketAddress& address() const;

  // Queues one binary message to the connection that named `channel` last.
  // False when no open connection names it or its backlog is full. Any
  // thread; never blocks on the socket thread.
  bool send(core::PageChannelId channel, std::span<const std::uint8_t> bytes);
  // The same for the newest picture of `stream`: it takes the place of a
  // picture of that stream still waiting, which is then never sent.
  bool send_picture(core::PageChannelId channel, std::uint8_t stream, std::span<const std::uint8_t> bytes);

  struct State;

 private:
  explicit PageSocketServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tavrin::shell
