/*
 * Issues the PTZ operations of an ONVIF session as coroutines that each return a core::Result.
 * Every public operation follows the same order: resolve the session's PTZ target with
 * onvif_ptz_target, build the SOAP body from the target's token with the matching onvif_soap
 * builder, then post it to the target's address through onvif_soap_call over session.client. A
 * failing target stops the operation before anything is sent. Only onvif_get_status reads the
 * answer, turning it into a position with read_ptz_position; the other operations go through
 * send_ptz and report only success or the call's error.
 */
#include "transport/onvif_ptz.hpp"

#include "transport/onvif_soap.hpp"

namespace tavrin::transport {
namespace {

// Posts a PTZ body; the answer of a successful request is not needed.
boost::asio::awaitable<core::Result<void>> send_ptz(const OnvifSession& session, std::string address,
                                                    std::string body) {
  // The call's error text is passed on unchanged; on success the answer body is dropped, since
  // these commands carry nothing the caller uses.
  auto answer = co_await onvif_soap_call(session.client, std::move(address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  co_return core::Result<void>();
}

}  // namespace

boost::asio::awaitable<core::Result<OnvifPtzPosition>> onvif_get_status(const OnvifSession& session) {
  // A session without a usable PTZ target fails here with that target's error, and no request
  // reaches the camera.
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_get_status_body(target->token);
  auto answer = co_await onvif_soap_call(session.client, std::move(target->address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  // A reply that arrives but does not parse as a position fails here with read_ptz_position's
  // error rather than the transport's.
  co_return read_ptz_position(*answer);
}

boost::asio::awaitable<core::Result<void>> onvif_absolute_zoom(const OnvifSession& session, double zoom) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_absolute_zoom_body(target->token, zoom);
  // The address is moved into send_ptz only after the body has been built from the token, so both
  // fields of target are still intact when the builder runs.
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

boost::asio::awaitable<core::Result<void>> onvif_continuous_move(const OnvifSession& session, double pan, double tilt, double zoom) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_continuous_move_body(target->token, pan, tilt, zoom);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

boost::asio::awaitable<core::Result<void>> onvif_stop(const OnvifSession& session) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_stop_body(target->token);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

boost::asio::awaitable<core::Result<void>> onvif_goto_home(const OnvifSession& session) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_goto_home_body(target->token);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

// The preset is passed through as the desk's number; converting it to the camera's token is left
// to onvif_goto_preset_body.
boost::asio::awaitable<core::Result<void>> onvif_goto_preset(const OnvifSession& session, std::int32_t preset) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_goto_preset_body(target->token, preset);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

boost::asio::awaitable<core::Result<void>> onvif_set_preset(const OnvifSession& session, std::int32_t preset) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_set_preset_body(target->token, preset);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

boost::asio::awaitable<core::Result<void>> onvif_remove_preset(const OnvifSession& session, std::int32_t preset) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_remove_preset_body(target->token, preset);
  co_return co_await send_ptz(session, std::move(target->address), std::move(body));
}

}  // namespace tavrin::transport
