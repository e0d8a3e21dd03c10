#include "transport/onvif_ptz.hpp"

#include "transport/onvif_soap.hpp"

namespace tavrin::transport {
namespace {

// Builds the body for the PTZ target and sends it; the answer is not needed.
template <typename Build>
boost::asio::awaitable<core::Result<void>> ptz_request(const OnvifSession& session, Build build) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = build(target->token);
  auto answer = co_await onvif_soap_call(session.client, std::move(target->address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  co_return core::Result<void>();
}

}  // namespace

boost::asio::awaitable<core::Result<OnvifPtzPosition>> onvif_get_status(const OnvifSession& session) {
  auto target = onvif_ptz_target(session);
  if (!target) co_return core::fail(std::move(target.error()));
  std::string body = onvif_get_status_body(target->token);
  auto answer = co_await onvif_soap_call(session.client, std::move(target->address), std::move(body));
  if (!answer) co_return core::fail(std::move(answer.error()));
  co_return read_ptz_position(*answer);
}

boost::asio::awaitable<core::Result<void>> onvif_absolute_zoom(const OnvifSession& session, double zoom) {
  co_return co_await ptz_request(session, [zoom](const std::string& token) { return onvif_absolute_zoom_body(token, zoom); });
}

boost::asio::awaitable<core::Result<void>> onvif_continuous_move(const OnvifSession& session, double pan,
                                                                 double tilt, double zoom) {
  co_return co_await ptz_request(
      session, [=](const std::string& token) { return onvif_continuous_move_body(token, pan, tilt, zoom); });
}

boost::asio::awaitable<core::Result<void>> onvif_stop(const OnvifSession& session) {
  co_return co_await ptz_request(session, [](const std::string& token) { return onvif_stop_body(token); });
}

boost::asio::awaitable<core::Result<void>> onvif_goto_home(const OnvifSession& session) {
  co_return co_await ptz_request(session, [](const std::string& token) { return onvif_goto_home_body(token); });
}

boost::asio::awaitable<core::Result<void>> onvif_goto_preset(const OnvifSession& session, std::int32_t preset) {
  co_return co_await ptz_request(
      session, [preset](const std::string& token) { return onvif_goto_preset_body(token, preset); });
}

boost::asio::awaitable<core::Result<void>> onvif_set_preset(const OnvifSession& session, std::int32_t preset) {
  co_return co_await ptz_request(
      session, [preset](const std::string& token) { return onvif_set_preset_body(token, preset); });
}

boost::asio::awaitable<core::Result<void>> onvif_remove_preset(const OnvifSession& session, std::int32_t preset) {
  co_return co_await ptz_request(
      session, [preset](const std::string& token) { return onvif_remove_preset_body(token, preset); });
}

}  // namespace tavrin::transport
