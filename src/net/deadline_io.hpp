// Socket waits bounded by a deadline. Every wait gives nothing when the
// deadline came first (the operation is cancelled then), else the operation's
// own outcome: its value, or the system's text for its failure. A wait that
// starts at or after its deadline gives nothing at once; one that the caller's
// cancellation cut off throws operation_aborted.
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <cstddef>
#include <optional>

#include "core/result.hpp"

namespace tavrin::net {

using Deadline = std::chrono::steady_clock::time_point;

// Nothing: the deadline passed first.
template <typename T>
using Bounded = std::optional<core::Result<T>>;

// The deadline `limit` from now.
inline Deadline deadline_in(std::chrono::steady_clock::duration limit) {
  return std::chrono::steady_clock::now() + limit;
}

// Connects to `peer`, or to the first of `peers` that takes the connection.
boost::asio::awaitable<Bounded<void>> connect_by(boost::asio::ip::tcp::socket& socket,
                                                 boost::asio::ip::tcp::endpoint peer, Deadline deadline);
boost::asio::awaitable<Bounded<void>> connect_by(boost::asio::ip::tcp::socket& socket,
                                                 boost::asio::ip::tcp::resolver::results_type peers,
                                                 Deadline deadline);

// Writes every byte of `bytes`. A write cut off by the deadline may have sent
// part of them.
boost::asio::awaitable<Bounded<void>> write_by(boost::asio::ip::tcp::socket& socket,
                                               boost::asio::const_buffer bytes, Deadline deadline);

// One read of at most the buffer's size: at least one byte; the end of the
// stream is a failure.
boost::asio::awaitable<Bounded<std::size_t>> read_some_by(boost::asio::ip::tcp::socket& socket,
                                                          boost::asio::mutable_buffer buffer,
                                                          Deadline deadline);

// One datagram on a connected socket, cut to the buffer: its size in the buffer.
boost::asio::awaitable<Bounded<std::size_t>> receive_by(boost::asio::ip::udp::socket& socket,
                                                        boost::asio::mutable_buffer buffer, Deadline deadline);

// One datagram and its sender. The size is what the system reports under
// `flags` (with MSG_TRUNC, the datagram's whole length).
boost::asio::awaitable<Bounded<std::size_t>> receive_from_by(boost::asio::ip::udp::socket& socket,
                                                             boost::asio::mutable_buffer buffer,
                                                             boost::asio::ip::udp::endpoint& sender,
                                                             Deadline deadline,
                                                             boost::asio::socket_base::message_flags flags = 0);

}  // namespace tavrin::net
