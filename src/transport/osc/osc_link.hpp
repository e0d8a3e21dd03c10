// The UDP socket a channel sends OSC messages to its camera on.
#pragma once
#include <memory>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "core/result.hpp"
#include "transport/osc/osc.hpp"

namespace tavrin::transport {

// A UDP socket connected to the camera's OSC port.
class OscLink {
 public:
  struct Socket;  // private to the implementation

  explicit OscLink(std::unique_ptr<Socket> socket);
  OscLink(OscLink&&) noexcept;
  OscLink& operator=(OscLink&&) noexcept;
  ~OscLink();

 private:
  friend bool send_osc_message(OscLink& link, const OscMessage& message);
  std::unique_ptr<Socket> socket_;
};

// Resolves the host (trimmed) with port 57110 and connects a UDP socket to it.
// Fails with the resolver's text, "cannot resolve <host>", or the system's
// text for the socket.
boost::asio::awaitable<core::Result<OscLink>> open_osc_link(std::string_view host);

// Sends the message as one datagram without waiting; OSC has no reply. Gives
// whether the datagram went out; callers may ignore it. One sender at a time.
bool send_osc_message(OscLink& link, const OscMessage& message);

}  // namespace tavrin::transport
