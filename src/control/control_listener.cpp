/*
 * Binds the control port and admits local peers up to the client limit. start_control_listener
 * ends the previous accept loop, binds, stores the status and spawns run_control_accept_loop. That
 * loop hands each accepted socket to admit, which checks the peer, takes a ControlClientSlot and
 * passes both to the port's serve.
 */
#include "control/control_listener.hpp"

#include "core/task_handle.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <string>

namespace tavrin::control {

namespace asio = boost::asio;
using asio::ip::tcp;

// A compare-and-swap loop keeps concurrent callers from passing the limit, and a failed exchange
// reloads count. With count 31 the place taken makes it 32; with 32 none is given.
std::optional<ControlClientSlot> ControlClientSlot::take(std::shared_ptr<ControlServerState> server) {
  auto count = server->client_count.load();
  do {
    if (count >= kControlClientLimit) return std::nullopt;
  } while (!server->client_count.compare_exchange_weak(count, count + 1));
  return ControlClientSlot(std::move(server));
}

// Gives back its own place first; the moved-from slot holds no server, so dropping it counts
// nothing.
ControlClientSlot& ControlClientSlot::operator=(ControlClientSlot&& other) noexcept {
  if (this != &other) {
    release();
    server_ = std::move(other.server_);
  }
  return *this;
}

// Resetting server_ makes a later release or the destructor do nothing.
void ControlClientSlot::release() {
  if (server_) --server_->client_count;
  server_.reset();
}

namespace {

constexpr int kBacklog = 128;

core::Result<tcp::acceptor> bind_listener(const asio::any_io_executor& executor, std::uint16_t port) {
  tcp::acceptor acceptor(executor);
  const tcp::endpoint endpoint(asio::ip::address_v4::any(), port);
  boost::system::error_code error;
  acceptor.open(endpoint.protocol(), error);
  // Each step runs only if all before it succeeded, so the first error met is the one returned.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(kBacklog, error);
  if (error) return core::fail(error.message());
  return acceptor;
}

void admit(const ControlPort& port, tcp::socket socket) {
  boost::system::error_code error;
  const auto peer = socket.remote_endpoint(error);
  // Rejected peers are dropped before a slot is taken, so they are never counted.
  if (error || !peer.address().is_v4() || !is_local_peer(peer.address().to_v4().to_uint(), port.interfaces()))
    return;
  auto slot = ControlClientSlot::take(port.server);
  if (!slot) return;
  socket.set_option(tcp::no_delay(true), error);  // served without it all the same
  port.serve(std::move(socket), std::move(*slot));
}

}  // namespace

void emit_control_status(ControlServerState& server, core::EventSink& events) {
  events.emit_text("control-status", control_status_fields_json(control_status_snapshot(server)));
}

asio::awaitable<void> start_control_listener(ControlPort port, std::uint16_t port_number, bool enabled) {
  auto& server = *port.server;
  auto slot = co_await server.listener.lock();
  slot->abort();
  // Its acceptor closes as it ends, so binding the same port again cannot
  // meet it.
  co_await slot->ended();
  *slot = {};

  // When not enabled, the status reports not listening and no error, but it still lists the
  // addresses.
  ControlServerState::StoredStatus status{.listening = false,
                                          .port = port_number,
                                          .error = std::nullopt,
                                          .addresses = control_address_list(port.interfaces())};
  std::optional<tcp::acceptor> acceptor;
  if (enabled) {
    auto bound = bind_listener(port.executor, port_number);
    if (bound)
      acceptor = std::move(*bound);
    else
      status.error = "Port " + std::to_string(port_number) + " is not available: " + bound.error();
  }
  status.listening = acceptor.has_value();
  server.status.set(std::move(status));
  if (acceptor) *slot = core::TaskHandle::spawn(port.executor, run_control_accept_loop(port, std::move(*acceptor)));
  // Gives back the listener lock before the event is emitted.
  slot = {};
  emit_control_status(server, *port.events);
}

asio::awaitable<void> run_control_accept_loop(ControlPort port, tcp::acceptor acceptor) {
  // One timer serves every retry pause.
  asio::steady_timer pause(acceptor.get_executor());
  for (;;) {
    auto [error, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
    if (!error) {
      admit(port, std::move(socket));
      continue;
    }
    // A failing accept (no descriptors left, say) is tried again after a
    // pause, not at once. The wait throws when the loop is cancelled.
    pause.expires_after(port.accept_retry);
    co_await pause.async_wait(asio::use_awaitable);
  }
}

}  // namespace tavrin::control
