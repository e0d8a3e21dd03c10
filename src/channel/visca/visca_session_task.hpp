// The session of a channel whose camera takes VISCA commands: open the link,
// probe the camera, go online, then poll until the camera stops answering.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// Whether the kind's VISCA link also carries an OSC link (the OBSBOT kinds).
bool carries_osc_link(desk::ProtocolKind kind);

// One attempt: opens the link ("Cannot reach <host>" when it cannot), asks for
// ExposureMode as the connection probe (its error text, or "Malformed reply"),
// stores the link and goes online, then runs the poll schedule until the camera
// is lost ("No reply"). The OBSBOT kinds' link carries an OSC link (the socket
// error's text when it cannot be opened), and a Tail 2 starts its record-status
// task once online. Returns whether the channel had been online.
boost::asio::awaitable<bool> run_visca_session(const std::shared_ptr<ChannelRuntime>& runtime, desk::ChannelConfig config);

}  // namespace tavrin::channel
