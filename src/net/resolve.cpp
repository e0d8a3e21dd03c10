#include "net/resolve.hpp"

#include <algorithm>
#include <string>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/unicode.hpp"

namespace tavrin::net {

namespace asio = boost::asio;

void order_ipv4_first(std::vector<CameraAddress>& addresses) {
  std::stable_partition(addresses.begin(), addresses.end(),
                        [](const CameraAddress& a) { return a.ip.is_v4(); });
}

asio::awaitable<core::Result<std::vector<CameraAddress>>> resolve_camera_addresses(const std::string& host,
                                                                                   std::uint16_t port) {
  asio::ip::tcp::resolver resolver(co_await asio::this_coro::executor);
  boost::system::error_code error;
  const auto results = co_await resolver.async_resolve(host, std::to_string(port),
                                                       asio::ip::resolver_base::numeric_service,
                                                       asio::redirect_error(asio::use_awaitable, error));
  if (error) co_return core::fail(error.message());
  std::vector<CameraAddress> addresses;
  for (const auto& entry : results) addresses.push_back({entry.endpoint().address(), entry.endpoint().port()});
  if (addresses.empty()) co_return core::fail("cannot resolve " + host);
  order_ipv4_first(addresses);
  co_return addresses;
}

asio::awaitable<core::Result<CameraAddress>> resolve_camera_address(std::string_view host, std::uint16_t port) {
  const std::string trimmed(core::trim_white_space(host));
  auto addresses = co_await resolve_camera_addresses(trimmed, port);
  if (!addresses) co_return core::fail(addresses.error());
  co_return addresses->front();
}

}  // namespace tavrin::net
