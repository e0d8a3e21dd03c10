/*
 * Opens and drives a VISCA link to one camera over VISCA over IP, raw TCP or raw UDP.
 * open_visca_link resolves the host and builds a Carrier holding the socket, lock, framer and
 * receive buffer, and for VISCA over IP it resets the camera's sequence counter. Every exchange
 * takes the carrier's lock and sets one deadline. Encapsulated links number each datagram and
 * accept only replies carrying that number, while raw links first drain late bytes and then cut
 * the stream at FF with the framer. Each received message goes through settle: acknowledgements
 * keep the exchange waiting, and anything else ends it.
 */
#include "transport/visca/visca_link.hpp"

#include "transport/osc/osc_link.hpp"  // complete for the link's destructor

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "core/async_mutex.hpp"
#include "core/unicode.hpp"
#include "net/deadline_io.hpp"
#include "net/resolve.hpp"
#include "net/udp_connect.hpp"
#include "transport/visca/visca_framer.hpp"
#include "transport/visca/visca_over_ip.hpp"

namespace tavrin::transport {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using desk::ViscaTransport;

namespace {

constexpr std::size_t kReceiveSize = 1024;
constexpr std::size_t kResetAnswerSize = 64;
// Reads spent, before a raw exchange sends, on forgetting what came late.
constexpr int kMaxDrainReads = 64;

// Makes awaited operations return the error code alongside the result instead of throwing.
constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

struct ViscaLink::Carrier {
  Carrier(ViscaTransport transport, ViscaTiming timing, udp::socket socket)
      : transport(transport), timing(timing), udp_socket(std::move(socket)) {}
  Carrier(ViscaTiming timing, tcp::socket socket)
      : transport(ViscaTransport::RawTCP), timing(timing), tcp_socket(std::move(socket)) {}

  const ViscaTransport transport;
  const ViscaTiming timing;
  core::AsyncMutex lock;
  std::optional<udp::socket> udp_socket;
  std::optional<tcp::socket> tcp_socket;
  // Keeps partial raw messages between reads, and between exchanges until discard_late_messages
  // drops them.
  ViscaFramer framer;  // raw links only
  // Shared by every exchange and drain, so it is used only under the lock; a payload span into it
  // is read before the next receive.
  std::array<std::uint8_t, kReceiveSize> receive{};
  // Starts at 1, and each encapsulated exchange takes the next number; the reset datagram uses 0.
  std::atomic<std::uint32_t> sequence{1};
  // Atomic so that stale_replies can read it without the lock.
  std::atomic<std::uint64_t> stale{0};
};

ViscaLink::Carrier& carrier_of(ViscaLink& link) { return *link.carrier_; }

ViscaLink::ViscaLink(std::unique_ptr<Carrier> carrier) : carrier_(std::move(carrier)) {}
ViscaLink::~ViscaLink() = default;
ViscaTransport ViscaLink::transport() const { return carrier_->transport; }
bool ViscaLink::raw() const { return carrier_->transport != ViscaTransport::EncapsulatedUDP; }
std::uint64_t ViscaLink::stale_replies() const { return carrier_->stale.load(); }

ViscaTransport effective_visca_transport(desk::ProtocolKind kind, ViscaTransport configured) {
  const bool configurable = kind == desk::ProtocolKind::GenericVisca || kind == desk::ProtocolKind::KatoVision;
  return configurable ? configured : ViscaTransport::EncapsulatedUDP;
}

namespace {

// What a message does to the exchange it arrives in: nothing (an
// acknowledgement), or its end.
std::optional<ViscaResult<ViscaReply>> settle(std::span<const std::uint8_t> message) {
  ViscaReply reply = parse_visca_reply(message);
  // An acknowledgement returns nothing, so the caller reads on for the completion; a camera error
  // ends the exchange as a failure, and any other reply ends it as a success.
  if (std::holds_alternative<ViscaAck>(reply)) return std::nullopt;
  if (const auto* error = std::get_if<ViscaErrorReply>(&reply)) return std::unexpected(ViscaError::camera(error->code));
  return reply;
}

// The messages of one datagram's payload in turn, cut at FF as on a raw link,
// until one ends the exchange. Bytes after the last FF make a message of their
// own: no later datagram continues them.
std::optional<ViscaResult<ViscaReply>> settle_payload(std::span<const std::uint8_t> payload) {
  ViscaFramer messages;
  messages.append(payload);
  while (auto message = messages.next())
    if (auto end = settle(*message)) return end;
  // Example: a 5-byte payload with FF at index 2 gives one 3-byte message, and then its last 2
  // bytes are settled as a message of their own.
  if (messages.buffered() == 0) return std::nullopt;
  return settle(payload.last(messages.buffered()));
}

// One receive or read, bounded by the exchange's deadline.
asio::awaitable<net::Bounded<std::size_t>> receive_until(ViscaLink::Carrier& link, net::Deadline deadline) {
  auto buffer = asio::buffer(link.receive);
  // The TCP socket is set only on RawTCP links; every other link reads its UDP socket.
  if (link.tcp_socket) co_return co_await net::read_some_by(*link.tcp_socket, buffer, deadline);
  co_return co_await net::receive_by(*link.udp_socket, buffer, deadline);
}

asio::awaitable<ViscaResult<ViscaReply>> exchange_encapsulated(ViscaLink::Carrier& link, const ViscaPacket& packet,
                                                               net::Deadline deadline) {
  // fetch_add hands this exchange the current number and moves the counter on, so replies to
  // earlier exchanges show up as stale.
  const std::uint32_t sequence = link.sequence.fetch_add(1);
  const auto datagram = encapsulate_visca(packet.bytes(), sequence,
                                          packet.is_inquiry() ? ViscaPayloadType::Inquiry : ViscaPayloadType::Command);
  const auto [send_error, sent] = co_await link.udp_socket->async_send(asio::buffer(datagram), kAsTuple);
  if (send_error) co_return std::unexpected(ViscaError::not_connected());
  while (true) {
    const auto size = co_await receive_until(link, deadline);
    // Either failure form of the bounded receive ends the exchange as no reply.
    if (!size || !*size) co_return std::unexpected(ViscaError::no_reply());
    // The payload points into the receive buffer, so it is settled before the next receive
    // overwrites it.
    const ViscaIpDatagram read = read_visca_ip_datagram(std::span(link.receive).first(**size), sequence);
    if (read.kind == ViscaIpDatagram::Kind::Stale) ++link.stale;
    // Stale and ignored datagrams are skipped, and the wait goes on until the deadline.
    if (read.kind != ViscaIpDatagram::Kind::Message) continue;
    if (auto end = settle_payload(read.payload)) co_return std::move(*end);
  }
}

// Reads what has already arrived without waiting, and forgets every message
// in it: those answer earlier exchanges that gave up on them.
void discard_late_messages(ViscaLink::Carrier& link) {
  boost::system::error_code error;
  // Stops at the first read that reports an error, such as when nothing is waiting on the
  // non-blocking TCP socket, or after kMaxDrainReads reads.
  for (int i = 0; i < kMaxDrainReads && !error; ++i) {
    const std::size_t size = link.tcp_socket ? link.tcp_socket->read_some(asio::buffer(link.receive), error)
                                              : link.udp_socket->receive(asio::buffer(link.receive), 0, error);
    if (!error) link.framer.append(std::span(link.receive).first(size));
  }
  // Drops every whole message read here or left earlier, and marks a trailing partial one to be
  // skipped once its FF arrives.
  link.framer.discard_waiting();
}

asio::awaitable<ViscaResult<ViscaReply>> exchange_raw(ViscaLink::Carrier& link, const ViscaPacket& packet,
                                                      net::Deadline deadline) {
  // Draining before the send keeps a late reply to an earlier exchange from being taken as this
  // one's answer.
  discard_late_messages(link);
  const auto bytes = asio::buffer(packet.bytes().data(), packet.size());
  if (link.tcp_socket) {
    const auto written = co_await net::write_by(*link.tcp_socket, bytes, deadline);
    if (!written) co_return std::unexpected(ViscaError::no_reply());
    // An empty result ends as no reply; a failed write means the connection is gone.
    if (!*written) co_return std::unexpected(ViscaError::not_connected());
  } else {
    const auto [error, sent] = co_await link.udp_socket->async_send(bytes, kAsTuple);
    if (error) co_return std::unexpected(ViscaError::not_connected());
  }
  while (true) {
    // Messages already framed are settled before waiting for more bytes; an acknowledgement lets
    // the loop read on.
    while (auto message = link.framer.next())
      if (auto end = settle(*message)) co_return std::move(*end);
    const auto size = co_await receive_until(link, deadline);
    if (!size) co_return std::unexpected(ViscaError::no_reply());
    // A failed read means a lost connection on TCP, but only no reply on UDP.
    if (!*size) co_return std::unexpected(link.tcp_socket ? ViscaError::not_connected() : ViscaError::no_reply());
    link.framer.append(std::span(link.receive).first(**size));
  }
}

// The exchange itself; the caller holds the link's lock.
asio::awaitable<ViscaResult<ViscaReply>> visca_exchange(ViscaLink::Carrier& link, const ViscaPacket& packet) {
  // One deadline covers the send and every read, however many acknowledgements arrive.
  const auto deadline = net::deadline_in(link.timing.exchange);
  if (link.transport == ViscaTransport::EncapsulatedUDP) co_return co_await exchange_encapsulated(link, packet, deadline);
  co_return co_await exchange_raw(link, packet, deadline);
}

// Tells the camera to start counting sequence numbers again, and forgets its
// answer. Nothing here can fail the opening.
asio::awaitable<void> reset_sequence(ViscaLink::Carrier& link) {
  // Takes the lock itself because it runs from open_visca_link, outside send_visca_command.
  const auto guard = co_await link.lock.lock();
  const std::array<std::uint8_t, 1> reset{0x01};
  // Sent with sequence number 0, outside the range the exchange counter uses.
  const auto datagram = encapsulate_visca(reset, 0, ViscaPayloadType::Control);
  const auto [send_error, sent] = co_await link.udp_socket->async_send(asio::buffer(datagram), kAsTuple);
  if (send_error) co_return;
  std::array<std::uint8_t, kResetAnswerSize> answer;
  // The wait ends at the answer or at the time limit, and its outcome is ignored, so a silent
  // camera still opens.
  co_await net::receive_by(*link.udp_socket, asio::buffer(answer), net::deadline_in(link.timing.reset_answer));
}

asio::awaitable<std::unique_ptr<ViscaLink::Carrier>> open_carrier(ViscaTransport transport, ViscaTiming timing,
                                                                  const net::CameraAddress& address) {
  auto executor = co_await asio::this_coro::executor;
  if (transport == ViscaTransport::RawTCP) {
    const tcp::endpoint endpoint(address.ip, address.port);
    tcp::socket socket(executor);
    const auto connected = co_await net::connect_by(socket, endpoint, net::deadline_in(timing.connect));
    if (!connected || !*connected) co_return nullptr;
    boost::system::error_code ignored;
    // no_delay sends short packets at once instead of holding them to be coalesced, and
    // non_blocking lets discard_late_messages read without waiting; failures of either option are
    // ignored.
    socket.set_option(tcp::no_delay(true), ignored);
    socket.non_blocking(true, ignored);
    co_return std::make_unique<ViscaLink::Carrier>(timing, std::move(socket));
  }
  // Both VISCA over IP and raw UDP use a connected UDP socket; the Carrier records which of the
  // two it is.
  auto socket = net::open_connected_udp_socket(executor, udp::endpoint(address.ip, address.port));
  if (!socket) co_return nullptr;
  co_return std::make_unique<ViscaLink::Carrier>(transport, timing, std::move(*socket));
}

}  // namespace

asio::awaitable<core::Result<std::shared_ptr<ViscaLink>>> open_visca_link(std::string_view host, std::uint16_t port,
                                                                        desk::ProtocolKind kind,
                                                                        ViscaTransport transport, ViscaTiming timing) {
  const std::string trimmed(core::trim_white_space(host));
  const auto unreachable = core::fail("Cannot reach " + trimmed);
  // The name lookup gets the connect limit: a host that cannot be looked up in
  // that time is as unreachable as one that does not take the connection.
  const auto addresses = co_await net::resolve_camera_addresses_within(trimmed, port, timing.connect);
  if (!addresses || !*addresses) co_return unreachable;
  // Only the first resolved address is tried.
  auto carrier = co_await open_carrier(effective_visca_transport(kind, transport), timing, (*addresses)->front());
  if (!carrier) co_return unreachable;
  auto link = std::make_shared<ViscaLink>(std::move(carrier));
  // Raw links skip the reset, which is a VISCA-over-IP control message.
  if (!link->raw()) co_await reset_sequence(carrier_of(*link));
  co_return link;
}

asio::awaitable<ViscaResult<ViscaReply>> send_visca_command(std::shared_ptr<ViscaLink> link, ViscaPacket packet) {
  auto& carrier = carrier_of(*link);
  const auto guard = co_await carrier.lock.lock();
  co_return co_await visca_exchange(carrier, packet);
}

asio::awaitable<ViscaResult<void>> send_visca_sequence(std::shared_ptr<ViscaLink> link,
                                                       std::vector<ViscaPacket> packets) {
  auto& carrier = carrier_of(*link);
  // The lock is held across every packet, so no other exchange runs between two packets of a
  // sequence.
  const auto guard = co_await carrier.lock.lock();
  for (const ViscaPacket& packet : packets) {
    auto outcome = co_await visca_exchange(carrier, packet);
    if (!outcome) co_return std::unexpected(outcome.error());
  }
  co_return ViscaResult<void>{};
}

asio::awaitable<ViscaResult<std::vector<std::uint8_t>>> visca_inquire(std::shared_ptr<ViscaLink> link,
                                                                      ViscaInquiryKind kind) {
  auto reply = co_await send_visca_command(std::move(link), build_visca_inquiry(kind));
  if (!reply) co_return std::unexpected(reply.error());
  if (auto* completion = std::get_if<ViscaCompletion>(&*reply)) co_return std::move(completion->payload);
  // A success that is not a Completion carries no reading.
  co_return std::unexpected(ViscaError::malformed());
}

}  // namespace tavrin::transport
