// One camera's VISCA link: VISCA over IP, raw VISCA over TCP or raw over UDP.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "core/result.hpp"
#include "desk/desk.hpp"
#include "transport/visca/visca_inquiry.hpp"
#include "transport/visca/visca_packet.hpp"
#include "transport/visca/visca_reply.hpp"

namespace tavrin::transport {

class OscLink;
struct OscMessage;

template <typename T>
using ViscaResult = std::expected<T, ViscaError>;

// A link's time limits; tests pass shorter ones.
struct ViscaTiming {
  // One exchange, from its start to the reply that ends it.
  std::chrono::steady_clock::duration exchange = std::chrono::milliseconds(800);
  // The raw TCP connection.
  std::chrono::steady_clock::duration connect = std::chrono::seconds(2);
  // The camera's answer to the sequence reset, which is waited for and dropped.
  std::chrono::steady_clock::duration reset_answer = std::chrono::milliseconds(300);
};

// The link to one camera, shared between the channel and whatever exchange is
// running; its socket closes when the last holder lets go. One exchange at a
// time runs on a link: each takes the link's own lock, and a sequence holds it
// across all its packets.
class ViscaLink {
 public:
  struct Carrier;  // the socket and the lock, private to the implementation

  explicit ViscaLink(std::unique_ptr<Carrier> carrier);
  ~ViscaLink();
  ViscaLink(const ViscaLink&) = delete;
  ViscaLink& operator=(const ViscaLink&) = delete;

  // The transport in use: VISCA over IP for the OBSBOT kinds, whatever was set.
  desk::ViscaTransport transport() const;
  // Raw VISCA (TCP or UDP), framed at FF, rather than VISCA over IP.
  bool raw() const;
  // How many VISCA-over-IP replies were dropped for carrying another exchange's
  // sequence number. Read without the lock.
  std::uint64_t stale_replies() const;

  // For the OBSBOT kinds the link also carries the channel's OSC link,
  // attached by the session before the link is shared.
  void attach_osc_link(OscLink osc);
  bool has_osc_link() const { return static_cast<bool>(osc_); }
  // Sends one OSC message on the attached link, one sender at a time. False
  // without an OSC link or when the datagram did not go out.
  bool send_osc(const OscMessage& message);

 private:
  friend Carrier& carrier_of(ViscaLink& link);
  std::unique_ptr<Carrier> carrier_;
  std::unique_ptr<OscLink> osc_;
  std::mutex osc_mutex_;
};

// The transport a camera kind speaks: VISCA over IP for the OBSBOT kinds, the
// configured one for generic VISCA and Kato Vision cameras.
desk::ViscaTransport effective_visca_transport(desk::ProtocolKind kind, desk::ViscaTransport configured);

// Resolves the host (trimmed), opens the socket (TCP gives up after
// `timing.connect`), and for VISCA over IP resets the camera's sequence
// counter. Fails with "Cannot reach <host>".
boost::asio::awaitable<core::Result<std::shared_ptr<ViscaLink>>> open_visca_link(std::string_view host,
                                                                               std::uint16_t port,
                                                                               desk::ProtocolKind kind,
                                                                               desk::ViscaTransport transport,
                                                                               ViscaTiming timing = {});

// One exchange under the link's lock: the camera's Completion, or any other
// message that is neither an acknowledgement nor an error, within the link's
// exchange limit.
boost::asio::awaitable<ViscaResult<ViscaReply>> send_visca_command(std::shared_ptr<ViscaLink> link,
                                                                   ViscaPacket packet);

// The packets one after another under one hold of the lock, each a full
// exchange; stops at the first that fails and returns its error.
boost::asio::awaitable<ViscaResult<void>> send_visca_sequence(std::shared_ptr<ViscaLink> link,
                                                              std::vector<ViscaPacket> packets);

// Asks for one reading and returns the Completion's payload; any other reply
// is Malformed.
boost::asio::awaitable<ViscaResult<std::vector<std::uint8_t>>> visca_inquire(std::shared_ptr<ViscaLink> link,
                                                                             ViscaInquiryKind kind);

}  // namespace tavrin::transport
