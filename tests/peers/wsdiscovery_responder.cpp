/*
 * Stands in for a WS-Discovery device. The constructor opens a multicast listener and a separate
 * reply socket, then runs serve on a thread of its own. Each datagram is recorded with its sender
 * and its kernel arrival stamp under the mutex, and waiters on arrived are woken. Every configured
 * answer then goes back to the sender from the reply socket. probe_matches builds answer text that
 * tests can pass in as answers.
 */
#include "peers/wsdiscovery_responder.hpp"

#include <boost/asio.hpp>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <thread>

namespace tavrin::test {
namespace {

namespace asio = boost::asio;
using asio::ip::udp;

// When the kernel took in the datagram last read from `socket`: the reading
// thread may get to it much later on a loaded machine, which would make two
// probes sent 200 ms apart look closer.
WsDiscoveryResponder::Clock::time_point arrival_time(udp::socket& socket) {
  timespec stamp{};
  // SIOCGSTAMPNS reads the stamp of the last datagram received on the socket; if the call fails,
  // the current time is used.
  if (::ioctl(socket.native_handle(), SIOCGSTAMPNS, &stamp) != 0) return WsDiscoveryResponder::Clock::now();
  return WsDiscoveryResponder::Clock::time_point(std::chrono::seconds(stamp.tv_sec) +
                                                 std::chrono::nanoseconds(stamp.tv_nsec));
}

}  // namespace

struct WsDiscoveryResponder::Impl {
  explicit Impl(WsDiscoveryResponderOptions o) : options(std::move(o)), listener(io), replier(io) {
    const auto interface = asio::ip::make_address_v4(options.interface_address);
    const auto group = asio::ip::make_address_v4("239.255.255.250");
    listener.open(udp::v4());
    // Address reuse lets other sockets that also set it bind port 3702 as well.
    listener.set_option(udp::socket::reuse_address(true));
    const int stamp_arrivals = 1;
    ::setsockopt(listener.native_handle(), SOL_SOCKET, SO_TIMESTAMPNS, &stamp_arrivals, sizeof stamp_arrivals);
    // Bound to any address so datagrams sent to the group reach it; the join sets the interface
    // the membership is on.
    listener.bind(udp::endpoint(asio::ip::address_v4::any(), 3702));
    listener.set_option(asio::ip::multicast::join_group(group, interface));
    const std::string from = options.reply_from.empty() ? options.interface_address : options.reply_from;
    replier.open(udp::v4());
    // Port 0 gives an ephemeral port, so answers leave from a port other than 3702, from the
    // chosen address.
    replier.bind(udp::endpoint(asio::ip::make_address_v4(from), 0));
    asio::co_spawn(io, serve(), asio::detached);
    thread = std::thread([this] { io.run(); });
  }

  ~Impl() {
    io.stop();
    thread.join();
  }

  asio::awaitable<void> serve() {
    std::vector<char> buffer(65536);
    for (;;) {
      udp::endpoint sender;
      const std::size_t size = co_await listener.async_receive_from(asio::buffer(buffer), sender, asio::use_awaitable);
      {
        std::lock_guard lock(mutex);
        // The stamp is taken straight after the receive, before the listener reads again, so it
        // belongs to this datagram.
        probes.push_back({std::string(buffer.data(), size),
                          sender.address().to_string() + ":" + std::to_string(sender.port()), arrival_time(listener)});
      }
      arrived.notify_all();
      // Sends one datagram per answer, in order; with no answers the datagram is only recorded.
      // Send errors are dropped.
      for (const auto& answer : options.answers) {
        boost::system::error_code ignored;
        replier.send_to(asio::buffer(answer), sender, 0, ignored);
      }
    }
  }

  WsDiscoveryResponderOptions options;
  asio::io_context io;
  udp::socket listener;
  udp::socket replier;
  std::thread thread;
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  std::vector<Probe> probes;
};

WsDiscoveryResponder::WsDiscoveryResponder(WsDiscoveryResponderOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

WsDiscoveryResponder::~WsDiscoveryResponder() = default;

std::vector<WsDiscoveryResponder::Probe> WsDiscoveryResponder::probes() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->probes;
}

bool WsDiscoveryResponder::wait_for_probes(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(impl_->mutex);
  // True once count probes are in, and at once if they already are; false if the limit passes
  // first.
  return impl_->arrived.wait_for(lock, limit, [&] { return impl_->probes.size() >= count; });
}

std::string WsDiscoveryResponder::probe_matches(const std::vector<Match>& matches) {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
      " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
      " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
      " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""
      " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\">\n"
      "<SOAP-ENV:Header>"
      "<wsa:MessageID>uuid:1b1c2a3e-0000-4000-8000-0000000000aa</wsa:MessageID>"
      "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
      "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
      "</SOAP-ENV:Header>\n<SOAP-ENV:Body><d:ProbeMatches>";
  // Every match shares the fixed endpoint address, and the envelope carries a fixed message ID; no
  // matches gives an empty ProbeMatches.
  for (const auto& match : matches) {
    text += "<d:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:1b1c2a3e-0000-4000-8000-0000000000bb"
            "</wsa:Address></wsa:EndpointReference>";
    if (match.types) text += "<d:Types>" + *match.types + "</d:Types>";
    text += "<d:Scopes>" + match.scopes + "</d:Scopes>";
    text += "<d:XAddrs>" + match.xaddrs + "</d:XAddrs>";
    text += "<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>";
  }
  text += "</d:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
  return text;
}

}  // namespace tavrin::test
