// One client of the control port: counted in and out, greeted with the whole
// desk, its lines read and handed on one task each, and one writer for its
// replies and the messages published to every client.
#pragma once
#include "control/control_listener.hpp"
#include "control/control_server_state.hpp"
#include "core/async_semaphore.hpp"
#include "core/broadcast_channel.hpp"
#include "core/event_sink.hpp"
#include "core/unbounded_queue.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::control {

// A text written to one client besides the published ones, without line
// end, with the permit of the request line it answers (empty for greeting
// texts). The permit is given back once the text is written.
struct ControlReply {
  std::string text;
  core::AsyncSemaphore::Permit permit;
};

// One client's replies. Closed once its writer has ended: later replies are
// dropped.
using ReplyQueue = core::UnboundedQueue<ControlReply>;

// Request lines of one client running or waiting for their reply to be
// written; reading waits while this many hold a permit.
inline constexpr std::size_t kControlCommandLimit = 32;

// What a connection needs of the rest of the program.
struct ControlClient {
  // The greeting's texts in order, built afresh at every call.
  std::function<boost::asio::awaitable<std::vector<std::string>>()> greeting;
  // Starts one request line as a task of its own, which puts its reply on
  // `replies` together with `permit`.
  std::function<void(std::string line, std::shared_ptr<ReplyQueue> replies, core::AsyncSemaphore::Permit permit)>
      run_line;
};

// Serves one admitted client until its stream ends, fails, sends a line that
// is not UTF-8 or a line longer than kControlLineLimit. Lines that are empty
// or only white space are dropped. Emits "control-status" as the client is
// counted in and again as it is counted out.
boost::asio::awaitable<void> run_control_connection(std::shared_ptr<ControlServerState> server,
                                                    std::shared_ptr<core::EventSink> events,
                                                    boost::asio::ip::tcp::socket socket, ControlClientSlot slot,
                                                    ControlClient client);

// Writes the client's replies and the published messages, each followed by a
// line feed, choosing afresh at random when both are waiting. After losing
// published messages to a lag it queues a fresh greeting instead. Ends when
// a write fails or when cancelled; then shuts the sending direction down,
// closes `replies` and drops the replies still queued.
boost::asio::awaitable<void> run_control_writer(
    std::shared_ptr<boost::asio::ip::tcp::socket> socket, std::shared_ptr<ReplyQueue> replies,
    core::BroadcastChannel<std::string>::Receiver pushes,
    std::function<boost::asio::awaitable<std::vector<std::string>>()> greeting);

}  // namespace tavrin::control
