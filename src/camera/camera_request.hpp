// The one way the camera feature services talk to an OBSBOT camera's HTTP
// interface: plain HTTP to the camera's host text, no credentials, a time-out
// on every request, JSON bodies sent as application/json, and replies read
// as JSON with the project's reader.
#pragma once
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::camera {

// The error text of a host that cannot stand in a camera URL.
inline constexpr std::string_view kInvalidCameraAddress = "invalid camera address";

// `scheme` + `host` + `path` ("http://", "10.0.0.5:8080", "/camera/sdk/...").
// The host must be a host name, an IPv4 address or a bracketed IPv6 address,
// each with an optional ":port"; anything else ("10.0.0.5/x?", user
// information, blanks, control bytes) would change what the URL names and
// fails with kInvalidCameraAddress.
core::Result<std::string> camera_url(std::string_view scheme, std::string_view host, std::string_view path);

// The HTTP client of the camera requests that have none of their own (the
// album, the recording switch, the recording status), made on first use and
// kept until the process ends. It bounds nothing itself: each request sets
// its limits.
const net::HttpClient& camera_http_client();

struct CameraRequest {
  net::HttpMethod method = net::HttpMethod::Get;
  std::string path;                 // starts with "/"
  std::optional<std::string> json;  // a JSON text, sent as application/json
  net::Duration timeout{};          // the whole exchange, answer included
};

struct CameraReply {
  unsigned status = 0;
  std::string body;

  bool accepted() const { return status >= 200 && status <= 299; }
};

// Sends one request to http://<host><path>. Fails, without traffic for a host
// camera_url refuses, with kInvalidCameraAddress, else with the HTTP client's
// own text when the camera does not answer (no connection, a failure while
// sending or receiving, the time-out). Any status is an answer.
boost::asio::awaitable<core::Result<CameraReply>> send_camera_request(const net::HttpClient& client,
                                                                      std::string_view host, CameraRequest request);

// The same request, answered with the head only: its body is read through
// the stream, piece by piece, within the request's time-out.
boost::asio::awaitable<core::Result<net::HttpBodyStream>> open_camera_request(const net::HttpClient& client,
                                                                             std::string_view host,
                                                                             CameraRequest request);

// "The camera did not answer (<why>)."
std::string camera_did_not_answer(std::string_view why);

// The camera's reason for a refusal: the reply's "detail" when the body is a
// JSON object whose "detail" is a string, else "no reason given".
std::string refusal_reason(std::string_view body);
// The same for a reply already read as JSON.
std::string reply_refusal_reason(const nlohmann::json& reply);

// The reply's body as JSON; the JSON reader's error text when it is not JSON.
core::Result<nlohmann::json> read_reply_json(std::string_view body);

}  // namespace tavrin::camera
