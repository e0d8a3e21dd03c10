/*
 * Fetches one URL for discovery using the scan's connect and request timeouts and a 64 KiB body
 * limit. It returns the body text only when the request succeeds.
 */
#include "discover/discovery_http.hpp"

#include "net/http_client.hpp"

namespace tavrin::discover {

boost::asio::awaitable<std::optional<std::string>> discovery_http_get(std::string url, ScanTiming timing) {
  const net::HttpClient client(net::HttpClientOptions{
      .connect_timeout = timing.connect,
      .timeout = timing.http_request,
      .body_limit = 64 * 1024,
  });
  net::HttpRequest request;
  request.url = std::move(url);
  auto fetching = client.fetch(std::move(request));
  auto response = co_await std::move(fetching);
  // A failed request and a response that success() rejects both give nullopt, so the caller cannot
  // tell them apart.
  if (!response || !response->success()) co_return std::nullopt;
  co_return response->text();
}

}  // namespace tavrin::discover
