// The task that keeps a camcorder's UDP telemetry: heartbeats to the camera and
// its status datagrams decoded into the session's telemetry record.
#pragma once
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/udp.hpp>

#include <memory>
#include <string>

#include "core/async_mutex.hpp"
#include "core/result.hpp"
#include "transport/hcrop/hcrop_telemetry.hpp"

namespace tavrin::transport {

// A UDP socket bound to 0.0.0.0 on the telemetry port, not shared with any
// other socket; the system's text when the bind fails.
core::Result<boost::asio::ip::udp::socket> bind_hcrop_telemetry_socket(
    boost::asio::any_io_executor executor);

// Runs until stopped: a heartbeat to the camera every `timing.heartbeat`, and
// every datagram from one of the camera host's addresses applied to `record`.
boost::asio::awaitable<void> hcrop_telemetry_task(
    boost::asio::ip::udp::socket socket, std::string host,
    std::shared_ptr<core::Locked<HcropTelemetry>> record, HcropTelemetryTiming timing = {});

}  // namespace tavrin::transport
