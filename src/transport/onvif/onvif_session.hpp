// One connected ONVIF camera and the SOAP call every ONVIF request goes through.
#pragma once
#include "core/result.hpp"
#include "core/shared_value.hpp"
#include "net/http_client.hpp"
#include "transport/onvif/onvif_timing.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::transport {

// Shared by reference count between a channel's poll and its actions. The
// connect step fills the four service fields; until then they are empty.
struct OnvifSession {
  OnvifSession(std::string_view host, std::uint16_t port, OnvifRequestTiming timing = {});

  // "http://host:port/onvif/device_service", or "Cannot reach <host>".
  const core::Result<std::string> device_address;
  const net::HttpClient client;
  const OnvifRequestTiming timing;
  core::SharedValue<std::optional<std::string>> ptz_address;
  core::SharedValue<std::optional<std::string>> profile_token;
  core::SharedValue<std::optional<std::string>> imaging_address;
  core::SharedValue<std::optional<std::string>> video_source_token;
};

struct OnvifTarget {
  std::string address;
  std::string token;
};

// Wraps the operation in the envelope and posts it through the session's
// client. The answer's head must arrive within the session's head limit ("No
// reply from camera") and the whole answer within its answer limit
// ("Unreadable reply"). A SOAP fault gives "Camera refused: " + its text, a
// status outside 200..299 without one "HTTP " + the status.
boost::asio::awaitable<core::Result<std::string>> onvif_soap_call(const OnvifSession& session, std::string address,
                                                                  std::string operation);

// Finds the PTZ, Media and Imaging services and the first media profile.
boost::asio::awaitable<core::Result<void>> onvif_connect(OnvifSession& session);

// The PTZ service address and profile token, or "Not connected".
core::Result<OnvifTarget> onvif_ptz_target(const OnvifSession& session);

// The Imaging service address and video source token, or "Camera has no
// Imaging service" / "Not connected".
core::Result<OnvifTarget> onvif_imaging_target(const OnvifSession& session);

}  // namespace tavrin::transport
