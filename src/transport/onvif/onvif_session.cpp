/*
 * Holds one ONVIF camera's connection state and the SOAP call that every ONVIF request uses. The
 * constructor only computes the device service address, keeping a bad host as an error value
 * instead of throwing. onvif_connect must then succeed to fill the four shared service fields from
 * GetCapabilities and GetProfiles. onvif_ptz_target and onvif_imaging_target read each field back
 * separately and report a missing part as an error, so their callers send nothing.
 */
#include "transport/onvif/onvif_session.hpp"

#include "net/camera_url.hpp"
#include "transport/onvif/onvif_reply.hpp"
#include "transport/onvif/onvif_soap.hpp"

namespace tavrin::transport {
namespace {

core::Result<std::string> device_service_address(std::string_view host, std::uint16_t port) {
  auto base = net::camera_http_base(host, port);
  // An error from camera_http_base is passed on unchanged.
  if (!base) return base;
  return *base + "/onvif/device_service";
}

// Both an absent value and an empty string count as missing.
bool is_empty(const std::optional<std::string>& value) { return !value || value->empty(); }

}  // namespace

OnvifSession::OnvifSession(std::string_view host, std::uint16_t port, OnvifRequestTiming timing)
    : device_address(device_service_address(host, port)), timing(timing) {}

boost::asio::awaitable<core::Result<std::string>> onvif_soap_call(const OnvifSession& session, std::string address,
                                                                  std::string operation) {
  net::HttpRequest request;
  request.method = net::HttpMethod::Post;
  request.url = std::move(address);
  request.headers.push_back({"content-type", "application/soap+xml; charset=utf-8"});
  request.body = soap_envelope(operation);
  request.head_timeout = session.timing.head;
  request.timeout = session.timing.answer;
  auto response = co_await session.client.fetch(std::move(request));
  if (!response) {
    const net::HttpError& error = response.error();
    // Body-stage failures give "Unreadable reply" even when a timeout caused them, because this
    // check comes before timed_out.
    if (error.stage == net::HttpStage::Body) co_return core::fail("Unreadable reply");
    if (error.timed_out) co_return core::fail("No reply from camera");
    co_return core::fail(error.message);
  }
  std::string answer = response->text();
  // The fault is checked before the status. An answer with status 500 and fault text "X" therefore
  // gives "Camera refused: X" rather than "HTTP 500".
  if (auto fault = find_fault_text(answer)) co_return core::fail("Camera refused: " + *fault);
  if (!response->success()) co_return core::fail("HTTP " + std::to_string(response->status));
  co_return answer;
}

boost::asio::awaitable<core::Result<void>> onvif_connect(OnvifSession& session) {
  // A bad host kept from construction fails here, before any request is sent.
  if (!session.device_address) co_return core::fail(session.device_address.error());
  std::string operation = onvif_get_capabilities_body();
  auto capabilities = co_await onvif_soap_call(session, *session.device_address, std::move(operation));
  if (!capabilities) co_return core::fail(std::move(capabilities.error()));
  auto ptz = find_service_xaddr(*capabilities, "PTZ");
  if (!ptz) co_return core::fail("Camera has no PTZ service");
  auto media = find_service_xaddr(*capabilities, "Media");
  if (!media) co_return core::fail("Camera has no Media service");
  // Imaging is optional. Its absence is stored and reported later by onvif_imaging_target.
  auto imaging = find_service_xaddr(*capabilities, "Imaging");

  operation = onvif_get_profiles_body();
  // GetProfiles goes to the Media address found above, not to the device address.
  auto profiles = co_await onvif_soap_call(session, *media, std::move(operation));
  if (!profiles) co_return core::fail(std::move(profiles.error()));
  auto tokens = read_profile_tokens(*profiles);
  if (!tokens) co_return core::fail(std::move(tokens.error()));

  // The fields are written only after every request succeeded, so a failed connect leaves the
  // values of an earlier connect in place.
  session.ptz_address.set(std::move(ptz));
  session.profile_token.set(std::move(tokens->profile));
  session.imaging_address.set(std::move(imaging));
  session.video_source_token.set(std::move(tokens->video_source));
  co_return core::Result<void>();
}

core::Result<OnvifTarget> onvif_ptz_target(const OnvifSession& session) {
  auto address = session.ptz_address.get();
  auto token = session.profile_token.get();
  if (is_empty(address) || is_empty(token)) return core::fail("Not connected");
  return OnvifTarget{std::move(*address), std::move(*token)};
}

core::Result<OnvifTarget> onvif_imaging_target(const OnvifSession& session) {
  auto address = session.imaging_address.get();
  auto token = session.video_source_token.get();
  // The address is checked first, so a camera without Imaging reports that even when the token is
  // also missing.
  if (is_empty(address)) return core::fail("Camera has no Imaging service");
  if (is_empty(token)) return core::fail("Not connected");
  return OnvifTarget{std::move(*address), std::move(*token)};
}

}  // namespace tavrin::transport
