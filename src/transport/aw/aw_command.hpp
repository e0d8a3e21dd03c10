// Panasonic AW cameras: one HTTP GET per command, a short text answer.
#pragma once
#include "core/async_mutex.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"
#include "transport/aw/aw_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin::transport {

// One connected AW camera: its base URL and an HTTP client of its own whose
// requests end after the timing's answer limit. Requests take no lock: several
// may be on their way to the camera at once, each on a connection of its own.
class AwTarget {
 public:
  AwTarget(std::string_view host, std::uint16_t port, AwRequestTiming timing = {});

  // "http://host:port", or "Cannot reach <host>" for a host no URL can carry.
  const core::Result<std::string>& base_url() const { return base_url_; }
  const net::HttpClient& client() const { return client_; }
  // Held across each request by senders whose requests must reach the camera
  // in the order they were sent, one after the other's answer (the actions of
  // the channel, so that a stop never overtakes its drive).
  core::AsyncMutex& turn_lock() const { return turn_lock_; }

 private:
  core::Result<std::string> base_url_;
  net::HttpClient client_;
  mutable core::AsyncMutex turn_lock_;
};

// Sends `command` as it stands through the CGI program `cgi` ("aw_cam" or
// "aw_ptz") and returns the camera's answer, trimmed, or an error text.
boost::asio::awaitable<core::Result<std::string>> aw_http_command(const AwTarget& target, std::string cgi,
                                                                  std::string command);

// A camera command (picture settings, queries) through "aw_cam".
boost::asio::awaitable<core::Result<std::string>> aw_camera_command(const AwTarget& target, std::string command);

// A pan, tilt, zoom, focus or preset command through "aw_ptz", sent after "%23".
boost::asio::awaitable<core::Result<std::string>> aw_ptz_command(const AwTarget& target, std::string command);

// A command through the CGI program its first letter picks (aw_cgi_for).
boost::asio::awaitable<core::Result<std::string>> aw_command(const AwTarget& target, std::string command);

// An answer's text with white space and then double quotes trimmed from both
// ends.
std::string_view unquote_aw_answer(std::string_view text);

// The answer a response carries: white space and then double quotes trimmed
// from both ends; er1/er2/er3 answers and non-2xx statuses become error texts.
core::Result<std::string> read_aw_answer(std::string_view cgi, const net::HttpResponse& response);

}  // namespace tavrin::transport
