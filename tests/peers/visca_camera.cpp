/*
 * Stands in for a VISCA camera on one port, over raw TCP, raw UDP or UDP with the VISCA-over-IP
 * header. A Server owns an io_context run on its own thread. datagram_loop, or accept_loop with
 * one read_loop per connection, splits what arrives into packets. take then runs the matching
 * reactions, logs the packet and spawns answer with the next queued Answer, or `rest` once the
 * queue is empty. Tests change the queue and tables from their own thread under the shared mutex,
 * and wait on the condition variable for packets received or sends made.
 */
#include "peers/visca_camera.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <thread>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "transport/visca/visca_framer.hpp"
#include "transport/visca/visca_over_ip.hpp"

namespace tavrin::test {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::ip::udp;
using Bytes = ViscaCamera::Bytes;

// An empty payload gives 90 51 FF; a payload is wrapped as 90 50 <payload> FF, so {0x02} becomes
// 90 50 02 FF.
ViscaCamera::Bytes ViscaCamera::completion(const Bytes& payload) {
  if (payload.empty()) return {0x90, 0x51, 0xFF};
  Bytes message{0x90, 0x50};
  message.insert(message.end(), payload.begin(), payload.end());
  message.push_back(0xFF);
  return message;
}

namespace {

// Returns once the peer's system has acknowledged every byte written on
// `connection`, so that they wait in its receive queue (at most a second).
void wait_until_acknowledged(tcp::socket& connection) {
  // The one-second limit keeps a peer that never acknowledges from holding the answer forever.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int unacknowledged = 0;
  // SIOCOUTQ reports the bytes still unacknowledged in the send queue. The loop polls every 100
  // µs, and an ioctl failure ends the wait at once.
  while (::ioctl(connection.native_handle(), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0 &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace

struct ViscaCamera::Server {
  Transport transport;
  asio::io_context context;
  std::optional<udp::socket> udp_socket;
  std::optional<tcp::acceptor> acceptor;
  std::thread thread;

  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  // Every datagram or framed message received, resets and short datagrams included, in arrival
  // order.
  std::vector<Received> log;
  // Sends written so far, for wait_for_sent.
  std::size_t sent = 0;
  std::deque<Answer> queue;
  // The answer for every packet once `queue` is empty.
  Answer rest;
  std::vector<std::pair<Bytes, Bytes>> inquiries;  // inquiry packet, completion payload
  // Each entry runs for every packet equal to its trigger, and several entries may match one
  // packet.
  std::vector<std::pair<Bytes, std::function<void()>>> reactions;
  std::vector<Bytes> ignored;                      // inquiry packets never answered
  bool answer_resets = true;

  // Where an answer goes: the UDP peer, or one TCP connection.
  struct Reply {
    udp::endpoint peer;
    std::shared_ptr<tcp::socket> connection;
    std::uint32_t sequence = 0;
  };

  // The listening socket is bound and its loop spawned before the thread starts, so the loop first
  // runs on that thread.
  Server(Transport transport, const std::string& address, std::uint16_t port) : transport(transport) {
    const auto ip = asio::ip::make_address(address);
    if (transport == Transport::RawTcp) {
      acceptor.emplace(context, tcp::endpoint(ip, port));
      asio::co_spawn(context, accept_loop(), asio::detached);
    } else {
      udp_socket.emplace(context, udp::endpoint(ip, port));
      asio::co_spawn(context, datagram_loop(), asio::detached);
    }
    // Started last, so every member exists before any loop runs.
    thread = std::thread([this] { context.run(); });
  }

  // Stops the context before joining; coroutines still waiting, such as delayed answers, are
  // dropped unfinished.
  ~Server() {
    context.stop();
    thread.join();
  }

  std::uint16_t port() const {
    return acceptor ? acceptor->local_endpoint().port() : udp_socket->local_endpoint().port();
  }

  void record(Received received) {
    {
      std::lock_guard lock(mutex);
      log.push_back(std::move(received));
    }
    // Notified after the lock is released, so a woken waiter can take the lock at once.
    arrived.notify_all();
  }

  Answer next_answer() {
    std::lock_guard lock(mutex);
    if (queue.empty()) return rest;
    Answer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
  }

  std::vector<Send> normal_sends(const Bytes& packet) {
    // A packet whose second byte is 0x01 always gets ack then completion, even when it is listed
    // in `ignored`. An ignored inquiry gets nothing. A 0x09 packet found in the inquiry table gets
    // its reply, and anything else gets error 0x02.
    if (packet.size() >= 2 && packet[1] == 0x01) return {{ack()}, {completion()}};
    std::lock_guard lock(mutex);
    if (std::ranges::find(ignored, packet) != ignored.end()) return {};
    // Inquiries are matched on the whole packet, byte for byte.
    const auto found = std::find_if(inquiries.begin(), inquiries.end(), [&](const auto& i) { return i.first == packet; });
    if (packet.size() >= 2 && packet[1] == 0x09 && found != inquiries.end()) return {{completion(found->second)}};
    return {{error_message(0x02)}};
  }

  std::vector<Send> sends_for(const Answer& answer, const Bytes& packet) {
    using Kind = Answer::Kind;
    switch (answer.kind) {
      case Kind::Normal:
        return normal_sends(packet);
      case Kind::Silent:
      case Kind::Close:
        return {};
      case Kind::AckOnly:
        return {{ack()}};
      case Kind::Error:
        return {{error_message(answer.code)}};
      case Kind::Exact:
        return answer.sends;
      case Kind::Together:
      // Together sends the joined normal reply in one write. Split sends it without its last byte,
      // then that byte 20 ms later, so the reader sees a message cut across two arrivals.
      case Kind::Split: {
        Bytes joined;
        for (const Send& send : normal_sends(packet)) joined.insert(joined.end(), send.bytes.begin(), send.bytes.end());
        if (answer.kind == Kind::Together) return {{joined}};
        const Bytes last{joined.back()};
        joined.pop_back();
        return {{joined}, {last, std::chrono::milliseconds(20)}};
      }
      case Kind::Late: {
        auto sends = normal_sends(packet);
        // Only the last send is delayed: for a command the ack goes at once and the completion
        // after `delay`.
        sends.back().delay = answer.delay;
        return sends;
      }
      case Kind::Stale: {
        auto sends = normal_sends(packet);
        // A bare completion goes ahead of the real reply, with a sequence shift of -1.
        Send stale{completion(), {}, -1};
        sends.insert(sends.begin(), stale);
        return sends;
      }
    }
    return {};
  }

  asio::awaitable<void> answer(Answer answer, Bytes packet, Reply reply) {
    // Close ends a TCP connection at once; over UDP nothing is sent.
    if (answer.kind == Answer::Kind::Close) {
      if (reply.connection) reply.connection->close();
      co_return;
    }
    for (const Send& send : sends_for(answer, packet)) {
      // The delay waits on a timer in the context, so other packets are answered meanwhile. Each
      // delay counts from the previous send.
      if (send.delay.count() > 0) {
        asio::steady_timer timer(context, send.delay);
        co_await timer.async_wait(asio::use_awaitable);
      }
      boost::system::error_code ignored;
      if (reply.connection) {
        // Write errors are ignored, so a reply to a closed connection is still counted as sent.
        asio::write(*reply.connection, asio::buffer(send.bytes), ignored);
        // Only a late write is held until the link's system acknowledges it
        // (what wait_for_sent promises). Holding every write would cost each
        // exchange the link's delayed acknowledgement, up to 40 ms.
        if (send.delay.count() > 0) wait_until_acknowledged(*reply.connection);
      } else if (transport == Transport::EncapsulatedUdp && !send.bare) {
        // The shift wraps in 32 bits: sequence 0 with shift -1 gives 0xFFFFFFFF.
        const auto sequence = static_cast<std::uint32_t>(reply.sequence + send.sequence_shift);
        auto datagram = transport::encapsulate_visca(send.bytes, sequence, transport::ViscaPayloadType::Reply);
        // The first two header bytes are overwritten, high byte first, with the send's payload
        // type, so a reply can be marked as any type.
        datagram[0] = static_cast<std::uint8_t>(send.payload_type >> 8);
        datagram[1] = static_cast<std::uint8_t>(send.payload_type);
        udp_socket->send_to(asio::buffer(datagram), reply.peer, 0, ignored);
      } else {
        // Raw UDP, and any send marked bare, goes out without the header.
        udp_socket->send_to(asio::buffer(send.bytes), reply.peer, 0, ignored);
      }
      {
        std::lock_guard lock(mutex);
        // Counted after the write, and then waiters are woken, so wait_for_sent sees every
        // finished send.
        ++sent;
      }
      arrived.notify_all();
    }
  }

  // Reactions are copied out and run without the lock, so a reaction can call the ViscaCamera
  // setters, which take the same mutex.
  void react(const Bytes& packet) {
    std::vector<std::function<void()>> due;
    {
      std::lock_guard lock(mutex);
      for (const auto& [trigger, reaction] : reactions)
        if (trigger == packet) due.push_back(reaction);
    }
    for (const auto& reaction : due) reaction();
  }

  void take(Bytes wire, Bytes packet, Reply reply, std::uint16_t type = 0) {
    // Reactions run before the packet is logged and before its answer is chosen. A reaction can
    // therefore queue the answer for this very packet, and wait_for_packets wakes only after the
    // reactions have run.
    react(packet);
    record({std::move(wire), packet, type, reply.sequence, false});
    // The answer is chosen on arrival, so answers follow arrival order even while an earlier one
    // is still delayed.
    asio::co_spawn(context, answer(next_answer(), std::move(packet), std::move(reply)), asio::detached);
  }

  asio::awaitable<void> datagram_loop() {
    // 65536 bytes holds any UDP datagram whole.
    std::vector<std::uint8_t> buffer(65536);
    while (true) {
      udp::endpoint peer;
      const std::size_t size = co_await udp_socket->async_receive_from(asio::buffer(buffer), peer, asio::use_awaitable);
      Bytes wire(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(size));
      if (transport == Transport::RawUdp) {
        // A raw datagram is one packet, as a camera reads it.
        take(wire, wire, {peer, nullptr, 0});
        continue;
      }
      // A datagram shorter than the header is logged with an empty packet and not as a reset, and
      // it gets no answer.
      if (size < transport::kViscaIpHeaderSize) {
        record({wire, {}, 0, 0, false});
        continue;
      }
      // The payload type is read big-endian from bytes 0 and 1, and the sequence from bytes 4 to
      // 7; the packet is everything after the header.
      const auto type = static_cast<std::uint16_t>(wire[0] << 8 | wire[1]);
      const std::uint32_t sequence = static_cast<std::uint32_t>(wire[4]) << 24 |
                                     static_cast<std::uint32_t>(wire[5]) << 16 |
                                     static_cast<std::uint32_t>(wire[6]) << 8 | wire[7];
      Bytes packet(wire.begin() + transport::kViscaIpHeaderSize, wire.end());
      // Type 0x0200 is logged as a reset, which packets and wait_for_packets leave out. It never
      // takes an answer from the queue, and unless answer_resets was turned off, it is echoed back
      // as a control reply with the same sequence.
      if (type == 0x0200) {
        record({wire, packet, type, sequence, true});
        bool answer_it;
        {
          std::lock_guard lock(mutex);
          answer_it = answer_resets;
        }
        if (answer_it) {
          boost::system::error_code ignored;
          const auto datagram = transport::encapsulate_visca(packet, sequence, transport::ViscaPayloadType::ControlReply);
          udp_socket->send_to(asio::buffer(datagram), peer, 0, ignored);
        }
        continue;
      }
      take(std::move(wire), std::move(packet), {peer, nullptr, sequence}, type);
    }
  }

  asio::awaitable<void> accept_loop() {
    while (true) {
      // Shared between read_loop and each pending answer, so the socket lives as long as either
      // still holds it.
      auto connection = std::make_shared<tcp::socket>(co_await acceptor->async_accept(asio::use_awaitable));
      // Each send goes out at once, as its own segment.
      connection->set_option(tcp::no_delay(true));
      asio::co_spawn(context, read_loop(connection), asio::detached);
    }
  }

  asio::awaitable<void> read_loop(std::shared_ptr<tcp::socket> connection) {
    transport::ViscaFramer framer;
    std::array<std::uint8_t, 1024> buffer;
    while (true) {
      // Any error, end of stream included, ends the loop for this connection only.
      const auto [error, size] = co_await connection->async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
      if (error) co_return;
      framer.append(std::span(buffer).first(size));
      while (auto message = framer.next()) take(*message, *message, {{}, connection, 0});
    }
  }
};

ViscaCamera::ViscaCamera(Transport transport, const std::string& address, std::uint16_t port)
    : server_(std::make_unique<Server>(transport, address, port)) {}

ViscaCamera::~ViscaCamera() = default;

std::uint16_t ViscaCamera::port() const { return server_->port(); }

void ViscaCamera::answer_next(Answer answer) {
  // Each queued answer is used once, by the next packet to arrive.
  std::lock_guard lock(server_->mutex);
  server_->queue.push_back(std::move(answer));
}

void ViscaCamera::answer_rest(Answer answer) {
  std::lock_guard lock(server_->mutex);
  server_->rest = std::move(answer);
}

void ViscaCamera::set_inquiry_answer(const Bytes& inquiry, const Bytes& payload) {
  std::lock_guard lock(server_->mutex);
  auto& table = server_->inquiries;
  // A later answer for the same inquiry replaces the earlier one.
  std::erase_if(table, [&](const auto& i) { return i.first == inquiry; });
  table.emplace_back(inquiry, payload);
}

void ViscaCamera::react_to(const Bytes& packet, std::function<void()> reaction) {
  std::lock_guard lock(server_->mutex);
  server_->reactions.emplace_back(packet, std::move(reaction));
}

void ViscaCamera::ignore_inquiry(const Bytes& inquiry, bool ignore) {
  std::lock_guard lock(server_->mutex);
  // Erasing first keeps repeated calls from adding duplicates, and `false` just removes the
  // inquiry.
  std::erase(server_->ignored, inquiry);
  if (ignore) server_->ignored.push_back(inquiry);
}

void ViscaCamera::answer_resets(bool answer) {
  std::lock_guard lock(server_->mutex);
  server_->answer_resets = answer;
}

std::vector<ViscaCamera::Received> ViscaCamera::received() const {
  std::lock_guard lock(server_->mutex);
  return server_->log;
}

std::vector<Bytes> ViscaCamera::packets() const {
  std::vector<Bytes> packets;
  // Resets are left out, matching what wait_for_packets counts.
  for (const Received& r : received())
    if (!r.reset) packets.push_back(r.packet);
  return packets;
}

bool ViscaCamera::wait_for_packets(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(server_->mutex);
  // Counts non-reset entries each time a waiter is woken, and returns false if the limit passes
  // first.
  return server_->arrived.wait_for(lock, limit, [&] {
    return static_cast<std::size_t>(std::count_if(server_->log.begin(), server_->log.end(),
                                                  [](const Received& r) { return !r.reset; })) >= count;
  });
}

bool ViscaCamera::wait_for_sent(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock lock(server_->mutex);
  // Counts every send, acks and stale completions included; over TCP a delayed send counts only
  // once the peer has acknowledged it.
  return server_->arrived.wait_for(lock, limit, [&] { return server_->sent >= count; });
}

}  // namespace tavrin::test
