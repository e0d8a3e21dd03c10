#include "discover/discovery_http.hpp"

#include <chrono>

namespace tavrin::discover {

using namespace std::chrono_literals;

const net::HttpClient& discovery_http_client() {
  static const net::HttpClient client(net::HttpClientOptions{
      .connect_timeout = 350ms,
      .timeout = 1500ms,
      .body_limit = 64 * 1024,
  });
  return client;
}

boost::asio::awaitable<std::optional<std::string>> discovery_http_get(std::string url) {
  net::HttpRequest request;
  request.url = std::move(url);
  auto fetching = discovery_http_client().fetch(std::move(request));
  auto response = co_await std::move(fetching);
  if (!response || !response->success()) co_return std::nullopt;
  co_return response->text();
}

}  // namespace tavrin::discover
