// Waiting for a reply on a camcorder session: the waiter subscribes before it
// sends, then takes the published messages in order until one passes its test.
#pragma once
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/broadcast_channel.hpp"

namespace tavrin::transport {

using HcropReceiver = core::BroadcastChannel<std::string>::Receiver;

// The first message that passes `accept` within `limit`. Messages that fail the
// test are dropped; a receiver that lagged or closed ends the wait as the time
// limit does.
boost::asio::awaitable<std::optional<std::string>> hcrop_wait_reply(
    HcropReceiver& receiver, std::function<bool(std::string_view)> accept,
    std::chrono::steady_clock::duration limit);

}  // namespace tavrin::transport
