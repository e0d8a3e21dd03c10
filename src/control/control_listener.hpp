// The control port's listener: its start and restart, the accept loop and the
// admission of clients.
#pragma once
#include "control/control_addresses.hpp"
#include "control/control_server_state.hpp"
#include "core/event_sink.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin::control {

// Clients served at once; further ones are closed unanswered.
inline constexpr std::uint64_t kControlClientLimit = 32;

// One admitted client's place in client_count, given back when the slot is
// released or dropped.
class ControlClientSlot {
 public:
  // A place, or none when the limit is reached.
  static std::optional<ControlClientSlot> take(std::shared_ptr<ControlServerState> server);
  ControlClientSlot(ControlClientSlot&& other) noexcept = default;
  ControlClientSlot& operator=(ControlClientSlot&& other) noexcept;
  ~ControlClientSlot() { release(); }
  void release();

 private:
  explicit ControlClientSlot(std::shared_ptr<ControlServerState> server) : server_(std::move(server)) {}
  std::shared_ptr<ControlServerState> server_;
};

// What the listener needs of the rest of the program.
struct ControlPort {
  std::shared_ptr<ControlServerState> server;
  std::shared_ptr<core::EventSink> events;
  // Where the accept loop and its sockets run.
  boost::asio::any_io_executor executor;
  // This machine's IPv4 interfaces, read at every start and every accept.
  std::function<Interfaces()> interfaces = &platform::list_ipv4_interfaces;
  // Starts serving one admitted client (its no-delay option set).
  std::function<void(boost::asio::ip::tcp::socket, ControlClientSlot)> serve;
  // The pause after a failed accept.
  std::chrono::steady_clock::duration accept_retry = std::chrono::milliseconds(100);
};

// "control-status" with a fresh snapshot; a failed emit is ignored.
void emit_control_status(ControlServerState& server, core::EventSink& events);

// Replaces the running listener: the old accept loop is ended and its socket
// closed first (connections it accepted stay), then, when `enabled`, the port
// is bound on every IPv4 interface. Stores the new status and emits
// "control-status". Starts run one after another: each holds the listener
// slot from taking the old loop out to storing the new one.
boost::asio::awaitable<void> start_control_listener(ControlPort port, std::uint16_t port_number, bool enabled);

// Accepts clients until cancelled. A peer that is neither loopback nor in the
// subnet of one of this machine's interfaces, or that comes while the client
// limit is reached, is closed at once, unanswered and uncounted.
boost::asio::awaitable<void> run_control_accept_loop(ControlPort port, boost::asio::ip::tcp::acceptor acceptor);

}  // namespace tavrin::control
