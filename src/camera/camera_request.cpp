/*
 * Builds and sends HTTP requests to a camera. camera_url checks the host and joins scheme, host
 * and path, and http_request turns a CameraRequest into an HttpRequest. send_camera_request runs
 * it to a whole reply, and open_camera_request runs it to a body stream. The helpers at the end
 * turn failures and refusing replies into the texts that callers show.
 */
#include "camera/camera_request.hpp"

#include "core/json_reader.hpp"
#include "net/http_url.hpp"

#include <nlohmann/json.hpp>

#include <charconv>

namespace tavrin::camera {
namespace {

bool is_port(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Accepts only decimal digits for 1 to 65535 with nothing after them: "8080" passes, while "",
  // "0", "65536" and "80x" fail.
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 65535;
}

// A host name, an IPv4 address or a bracketed IPv6 address (without a zone),
// then an optional ":port".
bool is_camera_host(std::string_view host) {
  std::string_view port;
  bool has_port = false;
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    // For "[::1]:80" the closing bracket is at 4, the literal is "::1" and the rest is ":80".
    const std::string_view literal = host.substr(1, close - 1);
    if (literal.find('%') != std::string_view::npos || !net::is_ipv6_address(literal)) return false;
    const std::string_view rest = host.substr(close + 1);
    // Text after the bracket must be empty or start with a colon, so "[::1]x" fails.
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return false;
      has_port = true;
      port = rest.substr(1);
    }
  } else {
    // The first colon splits host from port, so "cam:80:90" gives the port "80:90", which fails.
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos) {
      has_port = true;
      port = host.substr(colon + 1);
    }
    // With no colon, substr(0, npos) checks the whole text as a host name.
    if (!net::is_valid_host_name(host.substr(0, colon))) return false;
  }
  // A trailing colon with no digits, as in "cam:", fails because the empty port is still checked.
  return !has_port || is_port(port);
}

}  // namespace

core::Result<std::string> camera_url(std::string_view scheme, std::string_view host, std::string_view path) {
  if (!is_camera_host(host)) return core::fail(std::string(kInvalidCameraAddress));
  // The path is appended as given, so it must bring its own leading slash.
  return std::string(scheme) + std::string(host) + std::string(path);
}

namespace {

core::Result<net::HttpRequest> http_request(std::string_view host, CameraRequest request) {
  auto url = camera_url("http://", host, request.path);
  if (!url) return std::unexpected(std::move(url.error()));
  net::HttpRequest http;
  http.method = request.method;
  http.url = std::move(*url);
  // Only a request with a JSON body gets a body and the Content-Type header.
  if (request.json) {
    http.headers.push_back({"Content-Type", "application/json"});
    http.body = std::move(*request.json);
  }
  http.timeout = request.timeout;
  return http;
}

}  // namespace

const net::HttpClient& camera_http_client() {
  // One client is shared by every caller and built on first use; the language initialises a
  // function-local static once.
  static const net::HttpClient client;
  return client;
}

boost::asio::awaitable<core::Result<CameraReply>> send_camera_request(const net::HttpClient& client,
                                                                      std::string_view host, CameraRequest request) {
  auto http = http_request(host, std::move(request));
  if (!http) co_return std::unexpected(std::move(http.error()));
  auto response = co_await client.fetch(std::move(*http));
  // A transport failure keeps only its message, and an answer with any status comes back as a
  // reply, so callers check accepted() themselves.
  if (!response) co_return core::fail(std::move(response.error().message));
  co_return CameraReply{response->status, std::move(response->body)};
}

boost::asio::awaitable<core::Result<net::HttpBodyStream>> open_camera_request(const net::HttpClient& client,
                                                                             std::string_view host,
                                                                             CameraRequest request) {
  auto http = http_request(host, std::move(request));
  if (!http) co_return std::unexpected(std::move(http.error()));
  auto stream = co_await client.open(std::move(*http));
  if (!stream) co_return core::fail(std::move(stream.error().message));
  co_return std::move(*stream);
}

std::string camera_did_not_answer(std::string_view why) {
  return "The camera did not answer (" + std::string(why) + ").";
}

std::string refusal_reason(std::string_view body) {
  const auto reply = read_reply_json(body);
  // A body that is not JSON reads as null, which gives "no reason given".
  return reply_refusal_reason(reply ? *reply : nlohmann::json());
}

std::string reply_refusal_reason(const nlohmann::json& reply) {
  if (reply.is_object()) {
    const auto detail = reply.find("detail");
    if (detail != reply.end() && detail->is_string()) return detail->get<std::string>();
  }
  return "no reason given";
}

core::Result<nlohmann::json> read_reply_json(std::string_view body) { return core::parse_json(body); }

}  // namespace tavrin::camera
