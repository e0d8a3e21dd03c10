/*
 * Runs as the session's reader. It reads the TCP socket in chunks of up to 4096 bytes and feeds
 * each chunk to one framer, which keeps partial messages across reads. Every whole message it
 * yields is published on the reply channel.
 */
#include <array>
#include <boost/asio.hpp>

#include "transport/hcrop/hcrop_framing.hpp"
#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;

namespace {
constexpr std::size_t read_size = 4096;
}

asio::awaitable<void> hcrop_reader_task(std::shared_ptr<asio::ip::tcp::socket> socket,
                                        core::BroadcastChannel<std::string> replies) {
  std::array<char, read_size> buffer;
  HcropFramer framer;
  for (;;) {
    auto [error, size] =
        co_await socket->async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    // A read error ends the task, and so do a cancelled read and a zero-length read.
    if (error || size == 0) co_return;
    for (auto& message : framer.push(std::string_view(buffer.data(), size)))
      replies.send(std::move(message));
  }
}

}  // namespace tavrin::transport
