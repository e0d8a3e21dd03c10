/*
 * Sends ONVIF PTZ requests for the session's profile: a status query that returns the current
 * position, and commands whose answers are discarded. ptz_request resolves the PTZ address and
 * profile token, lets a caller-supplied builder turn the token into a body, and posts it with
 * onvif_soap_call. send_ptz wraps it for the commands. The public command functions are plain
 * functions that return the send_ptz coroutine, with their arguments captured by value in the
 * builder lambda. Only the session reference must outlive the await.
 */
#include "transport/onvif/onvif_ptz.hpp"

#include "transport/onvif/onvif_soap.hpp"

#include <string_view>

namespace tavrin::transport {
namespace {

namespace asio = boost::asio;

// Posts the body `build_body` makes from the session's PTZ profile token to
// its PTZ service and returns the answer; "Not connected" without one.
template <typename BuildBody>
asio::awaitable<core::Result<std::string>> ptz_request(const OnvifSession& session, BuildBody build_body) {
  // Resolving the target first means an unconnected session fails with "Not connected" and the
  // builder is never called.
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  // The view into target's token stays valid while the body is built. The address is moved out
  // only afterwards.
  std::string body = build_body(std::string_view(target->token));
  co_return co_await onvif_soap_call(session, std::move(target->address), std::move(body));
}

// A PTZ request whose answer, when successful, is not needed.
template <typename BuildBody>
asio::awaitable<core::Result<void>> send_ptz(const OnvifSession& session, BuildBody build_body) {
  // Coroutine parameters are moved into the coroutine frame, so the builder passed here lives
  // until ptz_request has used it.
  auto requesting = ptz_request(session, std::move(build_body));
  auto answer = co_await std::move(requesting);
  if (!answer) co_return core::fail(std::move(answer.error()));
  co_return core::Result<void>();
}

}  // namespace

asio::awaitable<core::Result<OnvifPtzPosition>> onvif_get_status(const OnvifSession& session) {
  auto requesting = ptz_request(session, [](std::string_view token) { return onvif_get_status_body(token); });
  auto answer = co_await std::move(requesting);
  if (!answer) co_return core::fail(std::move(answer.error()));
  // Once the call succeeded, a reply without pan, tilt and zoom values gives "Unreadable reply"
  // from read_ptz_position.
  co_return read_ptz_position(*answer);
}

// The zoom is written in fixed notation by format_soap_number and is not clamped to 0..1 here.
asio::awaitable<core::Result<void>> onvif_absolute_zoom(const OnvifSession& session, double zoom) {
  return send_ptz(session, [zoom](std::string_view token) { return onvif_absolute_zoom_body(token, zoom); });
}

// The velocities are not clamped either. Each becomes an attribute in its generic velocity space.
asio::awaitable<core::Result<void>> onvif_continuous_move(const OnvifSession& session, double pan, double tilt,
                                                          double zoom) {
  return send_ptz(session, [pan, tilt, zoom](std::string_view token) {
    return onvif_continuous_move_body(token, pan, tilt, zoom);
  });
}

// The body asks the camera to halt both pan/tilt and zoom motion.
asio::awaitable<core::Result<void>> onvif_stop(const OnvifSession& session) {
  return send_ptz(session, [](std::string_view token) { return onvif_stop_body(token); });
}

asio::awaitable<core::Result<void>> onvif_goto_home(const OnvifSession& session) {
  return send_ptz(session, [](std::string_view token) { return onvif_goto_home_body(token); });
}

// onvif_soap.cpp turns a preset number into a token one lower, so preset 1 is sent as token "0".
asio::awaitable<core::Result<void>> onvif_goto_preset(const OnvifSession& session, std::int32_t preset) {
  return send_ptz(session, [preset](std::string_view token) { return onvif_goto_preset_body(token, preset); });
}

asio::awaitable<core::Result<void>> onvif_set_preset(const OnvifSession& session, std::int32_t preset) {
  return send_ptz(session, [preset](std::string_view token) { return onvif_set_preset_body(token, preset); });
}

asio::awaitable<core::Result<void>> onvif_remove_preset(const OnvifSession& session, std::int32_t preset) {
  return send_ptz(session, [preset](std::string_view token) { return onvif_remove_preset_body(token, preset); });
}

}  // namespace tavrin::transport
