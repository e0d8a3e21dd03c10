/*
 * Measures a camera's link in three steps on one trimmed host: the medium from the device
 * information, a measuring file found in the web page, then three timed downloads of that file.
 * Only a failure in the page step ends the measurement early. A failed medium lookup still
 * measures, and failed downloads are tolerated while one round gives a positive rate.
 */
#include "camera/camera_link.hpp"

#include "camera/camera_request.hpp"
#include "core/unicode.hpp"
#include "net/http_status.hpp"

#include <nlohmann/json.hpp>

#include <optional>

namespace tavrin::camera {
namespace {

namespace asio = boost::asio;

CameraRequest link_get(std::string path) {
  CameraRequest request;
  request.path = std::move(path);
  request.timeout = kLinkRequestTimeout;
  return request;
}

// The medium, or "" when the device information cannot be had.
asio::awaitable<std::string> find_medium(const net::HttpClient& client, const std::string& host) {
  auto reply = co_await send_camera_request(client, host, link_get("/camera/sdk/device_info"));
  // A failure here, whether transport, status or JSON, still gives a medium from null device
  // information, so the measurement goes on.
  if (!reply || !reply->accepted()) co_return link_medium(host, nullptr);
  const auto info = read_reply_json(reply->body);
  co_return link_medium(host, info ? &*info : nullptr);
}

// The path of the file to measure with, read from the page as it arrives.
asio::awaitable<core::Result<std::string>> find_measuring_file(const net::HttpClient& client,
                                                               const std::string& host) {
  auto page = co_await open_camera_request(client, host, link_get("/"));
  if (!page) co_return core::fail(camera_did_not_answer(page.error()));
  MeasuringFileSearch search;
  // Reading stops once the search is done, so the rest of the page is not read.
  while (!search.done()) {
    auto piece = co_await page->read_some();
    if (!piece) co_return core::fail(std::move(piece.error().message));
    // An empty piece marks the end of the body.
    if (piece->empty()) break;
    search.add(*piece);
  }
  auto path = search.path();
  if (!path) co_return core::fail("The camera's web page has no file to measure with.");
  co_return std::move(*path);
}

// One download's rate in bytes per second, or why it measured nothing.
asio::awaitable<core::Result<double>> download_rate(const net::HttpClient& client, const std::string& host,
                                                    const std::string& path, const LinkNow& now) {
  auto file = co_await open_camera_request(client, host, link_get("/" + path));
  if (!file) co_return core::fail(camera_did_not_answer(file.error()));
  if (!file->head().success())
    co_return core::fail("The camera has no file to measure with (HTTP " + net::http_status_text(file->head().status) +
                         ").");
  LinkDownload download;
  for (;;) {
    auto piece = co_await file->read_some();
    if (!piece) co_return core::fail("The measurement broke off (" + piece.error().message + ").");
    if (piece->empty()) break;
    // Each piece's size goes in with the clock, so LinkDownload can see when the data arrived.
    download.piece(piece->size(), now);
  }
  // The end time is taken after the last piece.
  co_return download.finish(now());
}

}  // namespace

asio::awaitable<core::Result<CameraLinkReading>> measure_camera_link(const net::HttpClient& client, std::string host,
                                                                    LinkNow now) {
  // Trimmed once so every request of this measurement uses the same host.
  host = std::string(core::trim_white_space(host));
  std::string medium = co_await find_medium(client, host);
  auto path = co_await find_measuring_file(client, host);
  if (!path) co_return std::unexpected(std::move(path.error()));
  double best = 0;
  std::optional<std::string> error;
  // Rounds run one after another, and each failed round replaces the kept error, so the last
  // failure is the one reported.
  for (int round = 0; round < 3; ++round) {
    auto rate = co_await download_rate(client, host, *path, now);
    if (rate) {
      best = std::max(best, *rate);
    } else {
      error = std::move(rate.error());
    }
  }
  // Fails only when no round gave a positive rate; rounds of 0, a failure and 5e6 succeed with
  // 5e6.
  if (!(best > 0)) co_return core::fail(error.value_or("No measurement."));
  co_return link_reading(std::move(medium), best);
}

}  // namespace tavrin::camera
