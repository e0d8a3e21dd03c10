// ONVIF imaging requests: reading the settings and changing one at a time.
// Each needs the session's Imaging service ("Camera has no Imaging service")
// and video source ("Not connected"); without them nothing is sent.
#pragma once
#include "core/result.hpp"
#include "transport/onvif/onvif_reply.hpp"
#include "transport/onvif/onvif_session.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <string>

namespace tavrin::transport {

boost::asio::awaitable<core::Result<OnvifImagingReading>> onvif_get_imaging_settings(const OnvifSession& session);

// Sends one imaging settings fragment (onvif_soap.hpp builds them).
boost::asio::awaitable<core::Result<void>> onvif_set_imaging_settings(const OnvifSession& session,
                                                                      std::string fragment);

boost::asio::awaitable<core::Result<void>> onvif_set_exposure_mode(const OnvifSession& session, bool automatic);
boost::asio::awaitable<core::Result<void>> onvif_set_backlight(const OnvifSession& session, bool on);
boost::asio::awaitable<core::Result<void>> onvif_set_exposure_time(const OnvifSession& session, std::int32_t value);
boost::asio::awaitable<core::Result<void>> onvif_set_iris(const OnvifSession& session, std::int32_t value);
boost::asio::awaitable<core::Result<void>> onvif_set_wb_mode(const OnvifSession& session, bool automatic);
boost::asio::awaitable<core::Result<void>> onvif_set_brightness(const OnvifSession& session, std::int32_t value);
boost::asio::awaitable<core::Result<void>> onvif_set_contrast(const OnvifSession& session, std::int32_t value);
boost::asio::awaitable<core::Result<void>> onvif_set_saturation(const OnvifSession& session, std::int32_t value);
boost::asio::awaitable<core::Result<void>> onvif_set_sharpness(const OnvifSession& session, std::int32_t value);

}  // namespace tavrin::transport
