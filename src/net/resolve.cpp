/*
 * Turns host text and a port into socket addresses through asio's TCP resolver, in two ways. One
 * path awaits async_resolve directly. The other starts the look-up with a completion handler that
 * pushes its outcome into a shared queue, then waits on that queue under a time limit, so the
 * caller can give up while the look-up keeps running. Both paths end in camera_addresses, which
 * copies every endpoint into a list ordered IPv4 first and fails on an empty answer, so a caller
 * may take front() of any success.
 */
#include "net/resolve.hpp"

#include <algorithm>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/timeout.hpp"
#include "core/unbounded_queue.hpp"
#include "core/unicode.hpp"

namespace tavrin::net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

// Every address found, IPv4 first; "cannot resolve <host>" when there is none.
core::Result<std::vector<CameraAddress>> camera_addresses(const tcp::resolver::results_type& results,
                                                          const std::string& host) {
  std::vector<CameraAddress> addresses;
  // Each endpoint carries the port given to the look-up, since the service is passed as numeric
  // text.
  for (const auto& entry : results) addresses.push_back({entry.endpoint().address(), entry.endpoint().port()});
  if (addresses.empty()) return core::fail("cannot resolve " + host);
  order_ipv4_first(addresses);
  return addresses;
}

}  // namespace

void order_ipv4_first(std::vector<CameraAddress>& addresses) {
  // stable_partition keeps the order within each family: [v6a, v4a, v6b, v4b] becomes [v4a, v4b,
  // v6a, v6b].
  std::stable_partition(addresses.begin(), addresses.end(),
                        [](const CameraAddress& a) { return a.ip.is_v4(); });
}

asio::awaitable<core::Result<std::vector<CameraAddress>>> resolve_camera_addresses(const std::string& host,
                                                                                   std::uint16_t port) {
  asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
  boost::system::error_code error;
  // numeric_service makes the port text a plain number with no service-name look-up;
  // redirect_error puts a failure into `error` instead of throwing.
  const auto results = co_await resolver.async_resolve(host, std::to_string(port),
                                                       asio::ip::resolver_base::numeric_service,
                                                       asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return core::fail(error.message());
  co_return camera_addresses(results, host);
}

asio::awaitable<std::optional<core::Result<tcp::resolver::results_type>>> resolve_within(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::duration limit) {
  using Endpoints = core::Result<tcp::resolver::results_type>;
  // The look-up runs on its own; its answer arrives through a queue that the
  // caller may stop waiting on.
  auto executor = co_await asio::this_coro::executor;
  auto answers = std::make_shared<core::UnboundedQueue<Endpoints>>(executor);
  auto resolver = std::make_shared<tcp::resolver>(executor);
  // The handler holds both shared pointers, so the queue and the resolver outlive this coroutine
  // when it returns at the limit.
  resolver->async_resolve(host, std::to_string(port), asio::ip::resolver_base::numeric_service,
                          [answers, resolver](const boost::system::error_code& error,
                                              tcp::resolver::results_type found) {
                            if (error)
                              answers->push(core::fail(error.message()));
                            else
                              answers->push(Endpoints(std::move(found)));
                          });
  // An empty outer or inner value is reported as the limit having passed.
  auto answer = co_await core::with_timeout(limit, answers->pop());
  if (!answer || !*answer) co_return std::nullopt;
  co_return std::move(**answer);
}

asio::awaitable<std::optional<core::Result<std::vector<CameraAddress>>>> resolve_camera_addresses_within(
    const std::string& host, std::uint16_t port, std::chrono::steady_clock::duration limit) {
  auto found = co_await resolve_within(host, port, limit);
  if (!found) co_return std::nullopt;
  if (!*found) co_return core::fail(std::move(found->error()));
  co_return camera_addresses(**found, host);
}

asio::awaitable<core::Result<CameraAddress>> resolve_camera_address(std::string_view host, std::uint16_t port) {
  const std::string trimmed(core::trim_white_space(host));
  auto addresses = co_await resolve_camera_addresses(trimmed, port);
  if (!addresses) co_return core::fail(addresses.error());
  co_return addresses->front();
}

}  // namespace tavrin::net
