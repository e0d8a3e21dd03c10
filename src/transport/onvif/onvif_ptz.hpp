// ONVIF PTZ requests: the position query and the moves. Each needs the
// session's PTZ service and profile, else "Not connected" and nothing is sent.
#pragma once
#include "core/result.hpp"
#include "transport/onvif/onvif_reply.hpp"
#include "transport/onvif/onvif_session.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>

namespace tavrin::transport {

boost::asio::awaitable<core::Result<OnvifPtzPosition>> onvif_get_status(const OnvifSession& session);

// Zoom position in the generic space, 0..1.
boost::asio::awaitable<core::Result<void>> onvif_absolute_zoom(const OnvifSession& session, double zoom);
// Velocities in the generic spaces, -1..1.
boost::asio::awaitable<core::Result<void>> onvif_continuous_move(const OnvifSession& session, double pan,
                                                                 double tilt, double zoom);
boost::asio::awaitable<core::Result<void>> onvif_stop(const OnvifSession& session);
boost::asio::awaitable<core::Result<void>> onvif_goto_home(const OnvifSession& session);
boost::asio::awaitable<core::Result<void>> onvif_goto_preset(const OnvifSession& session, std::int32_t preset);
boost::asio::awaitable<core::Result<void>> onvif_set_preset(const OnvifSession& session, std::int32_t preset);
boost::asio::awaitable<core::Result<void>> onvif_remove_preset(const OnvifSession& session, std::int32_t preset);

}  // namespace tavrin::transport
