// Socket waits with time limits, for the probes' short exchanges. Failures,
// time-outs and an end of stream all come back as "nothing".
#pragma once
#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <cstddef>
#include <optional>

namespace tavrin::discover {

using ProbeDuration = std::chrono::steady_clock::duration;

// True when the connection is made within `limit`.
boost::asio::awaitable<bool> connect_within(boost::asio::ip::tcp::socket& socket,
                                            boost::asio::ip::tcp::endpoint peer, ProbeDuration limit);

// Writes all of `bytes`; false on failure.
boost::asio::awaitable<bool> write_all(boost::asio::ip::tcp::socket& socket, boost::asio::const_buffer bytes);

// One read of at most the buffer's size within `limit`: the number of bytes,
// never 0.
boost::asio::awaitable<std::optional<std::size_t>> read_some_within(boost::asio::ip::tcp::socket& socket,
                                                                    boost::asio::mutable_buffer buffer,
                                                                    ProbeDuration limit);

// One datagram within `limit` on a connected socket, cut to the buffer.
boost::asio::awaitable<std::optional<std::size_t>> receive_within(boost::asio::ip::udp::socket& socket,
                                                                  boost::asio::mutable_buffer buffer,
                                                                  ProbeDuration limit);

}  // namespace tavrin::discover
