/*
 * Sends ONVIF Imaging requests for the session's video source: one that reads the current
 * settings, and setters that each change a single setting. Every setter builds its XML fragment
 * with the onvif_soap.hpp helpers and hands it to onvif_set_imaging_settings. That function
 * resolves the Imaging address and video source token from the session first, so an unconnected
 * session fails before anything is sent. Both paths go through onvif_soap_call, so transport
 * errors, SOAP faults and non-2xx statuses arrive as its error texts. The session is held by
 * reference and must outlive each awaited call.
 */
#include "transport/onvif/onvif_imaging.hpp"

#include "transport/onvif/onvif_soap.hpp"

namespace tavrin::transport {

boost::asio::awaitable<core::Result<OnvifImagingReading>> onvif_get_imaging_settings(const OnvifSession& session) {
  auto target = onvif_imaging_target(session);
  // Target errors pass through unchanged: "Camera has no Imaging service" or "Not connected".
  if (!target) co_return core::fail(std::move(target.error()));
  // The token is read here before the address is moved out of target on the next line.
  std::string body = onvif_get_imaging_settings_body(target->token);
  auto answer = co_await onvif_soap_call(session, std::move(target->address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  // Once the call succeeded, a reply missing any of the four required settings gives "Unreadable
  // reply".
  co_return read_imaging_reading(*answer);
}

// The fragment is placed inside ImagingSettings as it is, so it must already be well-formed XML;
// only the token is escaped. Success means only that the call came back without a fault or an
// error status; the answer body is not read.
boost::asio::awaitable<core::Result<void>> onvif_set_imaging_settings(const OnvifSession& session,
                                                                      std::string fragment) {
  auto target = onvif_imaging_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_set_imaging_settings_body(target->token, fragment);
  auto answer = co_await onvif_soap_call(session, std::move(target->address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  co_return core::Result<void>();
}

// Each setter here builds the fragment for its value and awaits onvif_set_imaging_settings with
// it.
boost::asio::awaitable<core::Result<void>> onvif_set_exposure_mode(const OnvifSession& session, bool automatic) {
  std::string fragment = onvif_exposure_mode_fragment(automatic);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_backlight(const OnvifSession& session, bool on) {
  std::string fragment = onvif_backlight_fragment(on);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

// The value goes out as a decimal integer inside tt:Exposure, with no range check on this side.
boost::asio::awaitable<core::Result<void>> onvif_set_exposure_time(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_exposure_time_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_iris(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_iris_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_wb_mode(const OnvifSession& session, bool automatic) {
  std::string fragment = onvif_wb_mode_fragment(automatic);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

// Brightness, contrast, saturation and sharpness are direct children of ImagingSettings. The
// exposure and white balance values nest in their own element.
boost::asio::awaitable<core::Result<void>> onvif_set_brightness(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_brightness_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_contrast(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_contrast_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_saturation(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_saturation_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

boost::asio::awaitable<core::Result<void>> onvif_set_sharpness(const OnvifSession& session, std::int32_t value) {
  std::string fragment = onvif_sharpness_fragment(value);
  co_return co_await onvif_set_imaging_settings(session, std::move(fragment));
}

}  // namespace tavrin::transport
