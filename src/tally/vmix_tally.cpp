/*
 * Runs the vMix tally source. run_vmix_tally loops over connections made by follow_vmix, which
 * connects, subscribes once, then feeds every read through a line framer and reports each parsed
 * tally line. Every report goes through the hub's setters with the source's generation, so the hub
 * ignores a replaced source.
 */
#include "tally/vmix_tally.hpp"

#include "core/aborted.hpp"
#include "core/timeout.hpp"
#include "net/tcp_connect.hpp"
#include "tally/tally_hub.hpp"
#include "tally/vmix_lines.hpp"

#include <boost/asio.hpp>

#include <array>
#include <optional>

namespace tavrin::tally {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// The read size of one connection.
constexpr std::size_t kReadSize = 8192;

// One connection: its failure's text, or none when the mixer closed it.
asio::awaitable<std::optional<std::string>> follow_vmix(const std::string& host, std::uint16_t port,
                                                        const std::weak_ptr<TallyHub>& hub,
                                                        std::uint64_t generation, const VmixTimings& timings) {
  auto connected = co_await net::connect_tcp_within(host, port, timings.connect_limit);
  // An empty outer value is taken as the time limit running out; an inner error is returned as its
  // text.
  if (!connected) co_return "connection timed out";
  if (!*connected) co_return connected->error();
  tcp::socket& socket = ***connected;
  boost::system::error_code ignored;
  // A failure to set no-delay is ignored; the connection is used either way.
  socket.set_option(tcp::no_delay(true), ignored);
  set_tally_status(hub, generation, "vMix connected");

  auto [write_error, written] =
      co_await asio::async_write(socket, asio::buffer(kVmixSubscribe), asio::as_tuple(asio::use_awaitable));
  if (core::unless_aborted(write_error)) co_return write_error.message();

  VmixLineFramer framer;
  std::array<char, kReadSize> buffer{};
  for (;;) {
    auto [read_error, size] =
        co_await socket.async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
    // A close by the mixer returns none, so the retry loop sets no failure status for it.
    if (read_error == asio::error::eof) co_return std::nullopt;
    if (core::unless_aborted(read_error)) co_return read_error.message();
    // Lines that are not tally lines are dropped without a report.
    for (const auto& line : framer.take_lines({buffer.data(), size}))
      if (auto states = parse_vmix_tally_line(line)) set_tally_states(hub, generation, std::move(*states));
  }
}

}  // namespace

asio::awaitable<void> run_vmix_tally(std::string host, std::uint16_t port, std::weak_ptr<TallyHub> hub,
                                     std::uint64_t generation, VmixTimings timings) {
  if (port == 0) {
    set_tally_status(hub, generation, "Bad port");
    co_return;
  }
  for (;;) {
    // A failure's reason is shown during the pause; after the pause the status always becomes
    // reconnecting, including after a plain close.
    if (auto failure = co_await follow_vmix(host, port, hub, generation, timings))
      set_tally_status(hub, generation, "vMix: " + *failure);
    co_await core::sleep_for(timings.retry_pause);
    set_tally_status(hub, generation, "vMix reconnecting…");
  }
}

}  // namespace tavrin::tally
