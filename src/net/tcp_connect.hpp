// A TCP connection to a host and port within one time limit that covers name
// resolution too.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"

namespace tavrin::net {

// The connected socket, or the system's text for the failure; nothing when
// `limit` passed first. A name look-up cannot be interrupted: one still running
// at the limit is left to finish on its own and its answer is dropped.
boost::asio::awaitable<std::optional<core::Result<std::shared_ptr<boost::asio::ip::tcp::socket>>>>
connect_tcp_within(std::string host, std::uint16_t port, std::chrono::steady_clock::duration limit);

}  // namespace tavrin::net
