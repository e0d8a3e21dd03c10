/*
 * Runs an ATEM tally session as a coroutine: it looks the host up, opens a UDP socket to its first
 * IPv4 address, sends a hello, then receives datagrams in a loop, hands each to
 * handle_atem_datagram and sends back any ack. Status texts and tally go to the hub under the
 * caller's generation. run_atem_tally restarts follow_atem after each failure, reporting the
 * reason and pausing in between.
 */
#include "tally/atem_tally.hpp"

#include "core/aborted.hpp"
#include "core/timeout.hpp"
#include "net/deadline_io.hpp"
#include "net/resolve.hpp"
#include "net/udp_connect.hpp"
#include "tally/atem_packets.hpp"
#include "tally/tally_hub.hpp"

#include <boost/asio.hpp>

#include <algorithm>
#include <atomic>
#include <vector>

namespace tavrin::tally {
namespace asio = boost::asio;
using asio::ip::udp;

namespace {

// Shared by every ATEM session of the process.
std::atomic<std::uint32_t> session_counter{0};

std::uint16_t next_session_id() {
  // fetch_add gives every session its own counter value, even when sessions start concurrently.
  const std::uint32_t counter = session_counter.fetch_add(kAtemSessionStep);
  // The sub-second part of the wall-clock time; 0 before 1970.
  const auto since_epoch =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
  // The remainder keeps only the sub-second nanoseconds, below one billion, which fits the uint32
  // passed on.
  const auto nanoseconds = since_epoch.count() < 0 ? 0 : since_epoch.count() % 1'000'000'000;
  return atem_session_id(counter, static_cast<std::uint32_t>(nanoseconds));
}

asio::awaitable<boost::system::error_code> send(udp::socket& socket, std::span<const std::uint8_t> bytes) {
  auto [error, sent] = co_await socket.async_send(asio::buffer(bytes.data(), bytes.size()),
                                                  asio::as_tuple(asio::use_awaitable));
  co_return core::unless_aborted(error);
}

// One session, from the address look-up on; it ends only with an error,
// whose text it returns.
asio::awaitable<std::string> follow_atem(const std::string& host, std::uint16_t port,
                                         const std::weak_ptr<TallyHub>& hub, std::uint64_t generation,
                                         const AtemTimings& timings) {
  auto looked_up = co_await net::resolve_camera_addresses_within(host, port, timings.lookup_limit);
  // An empty outer result means the time limit ran out; the inner one carries the look-up's own
  // error.
  if (!looked_up) co_return "name lookup timed out";
  auto& addresses = *looked_up;
  if (!addresses) co_return addresses.error();
  const auto v4 = std::ranges::find_if(*addresses, [](const auto& found) { return found.ip.is_v4(); });
  if (v4 == addresses->end()) co_return "no IPv4 address";
  auto opened = net::open_connected_udp_socket(co_await asio::this_coro::executor, udp::endpoint(v4->ip, port));
  if (!opened) co_return opened.error();
  udp::socket& socket = *opened;

  // A fresh state per attempt, so a reconnect starts without old buses or input table, while the
  // hub keeps the last reported states.
  AtemSessionState session;
  set_tally_status(hub, generation, "ATEM handshaking…");
  const AtemHello hello = build_atem_hello_packet(next_session_id());
  if (auto error = co_await send(socket, hello)) co_return error.message();

  std::vector<std::uint8_t> buffer(kAtemReceiveSize);
  for (;;) {
    // Each receive gets a new deadline, so the session ends only after silence_limit passes
    // without any datagram.
    auto received = co_await net::receive_by(socket, asio::buffer(buffer), net::deadline_in(timings.silence_limit));
    if (!received) co_return "no response";
    if (!*received) co_return received->error();

    // Only the bytes actually received are parsed.
    auto outcome = handle_atem_datagram(std::span(buffer).first(**received), session);
    if (outcome.refused) co_return "connection rejected";
    if (outcome.ack)
      if (auto send_error = co_await send(socket, *outcome.ack)) co_return send_error.message();
    if (outcome.hello_answered) set_tally_status(hub, generation, "ATEM connected");
    if (outcome.states) set_tally_states(hub, generation, std::move(*outcome.states));
  }
}

}  // namespace

asio::awaitable<void> run_atem_tally(std::string host, std::uint16_t port, std::weak_ptr<TallyHub> hub,
                                     std::uint64_t generation, AtemTimings timings) {
  // Port 0 is reported once and the coroutine ends instead of retrying.
  if (port == 0) {
    set_tally_status(hub, generation, "Bad ATEM port");
    co_return;
  }
  for (;;) {
    const std::string failure = co_await follow_atem(host, port, hub, generation, timings);
    set_tally_status(hub, generation, "ATEM: " + failure);
    // The pause keeps a failing switcher from being retried in a tight loop.
    co_await core::sleep_for(timings.retry_pause);
    set_tally_status(hub, generation, "ATEM reconnecting…");
  }
}

}  // namespace tavrin::tally
