/*
 * Waits on a reply receiver for the first message that passes a test, within a time limit.
 * next_accepted skips failing messages and ends empty when the receiver yields anything but a
 * message. An empty result from core::with_timeout also ends the wait empty.
 */
#include "transport/hcrop/hcrop_wait.hpp"

#include "core/timeout.hpp"

namespace tavrin::transport {
namespace {

boost::asio::awaitable<std::optional<std::string>> next_accepted(
    HcropReceiver& receiver, const std::function<bool(std::string_view)>& accept) {
  for (;;) {
    auto item = co_await receiver.recv();
    auto* message = std::get_if<std::string>(&item);
    if (!message) co_return std::nullopt;
    if (accept(*message)) co_return std::move(*message);
  }
}

}  // namespace

boost::asio::awaitable<std::optional<std::string>> hcrop_wait_reply(
    HcropReceiver& receiver, std::function<bool(std::string_view)> accept,
    std::chrono::steady_clock::duration limit) {
  auto reply = co_await core::with_timeout(limit, next_accepted(receiver, accept));
  if (!reply) co_return std::nullopt;
  co_return std::move(*reply);
}

}  // namespace tavrin::transport
