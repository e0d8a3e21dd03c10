// A VISCA camera on loopback for tests: VISCA over IP, raw VISCA over TCP or
// raw VISCA over UDP, speaking the wire format to the byte.
//
// By default it answers like a well-behaved camera: the sequence reset with a
// control reply, every command with an acknowledgement and then a completion
// (two writes or datagrams), every inquiry it has an answer for with a
// completion and every other inquiry with a syntax error. Replies over IP carry
// the sequence number of the packet they answer. A test scripts misbehaviour
// packet by packet:
//
//   ViscaCamera camera(ViscaCamera::Transport::RawTcp);
//   camera.set_inquiry_answer(hex_bytes("81 09 04 39 FF"), {0x03});
//   camera.answer_next(ViscaCamera::Answer::together());   // first packet
//   camera.answer_next(ViscaCamera::Answer::error(0x02));  // second packet
//   camera.answer_rest(ViscaCamera::Answer::silent());     // all later ones
//   ... exchange through the link under test ...
//   EXPECT_EQ(camera.packets().size(), 2u);
//
// The camera runs on a thread of its own; every method may be called from
// the test's thread while it runs.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin::test {

class ViscaCamera {
 public:
  using Bytes = std::vector<std::uint8_t>;
  enum class Transport { EncapsulatedUdp, RawTcp, RawUdp };

  // One write (TCP) or one datagram (UDP) of an answer.
  struct Send {
    Bytes bytes;                         // VISCA bytes: any number of messages, or part of one
    std::chrono::milliseconds delay{0};  // waited before this send
    std::int64_t sequence_shift = 0;     // VISCA over IP: added to the answered packet's sequence number
    std::uint16_t payload_type = 0x0111; // VISCA over IP: the header's payload type (VISCA reply)
    bool bare = false;                   // VISCA over IP: the bytes as they are, without a header
  };

  // How the camera answers one packet.
  struct Answer {
    enum class Kind {
      Normal,    // acknowledgement, then completion (commands); completion or syntax error (inquiries)
      Silent,    // nothing at all
      AckOnly,   // the acknowledgement and never a completion
      Error,     // 90 60 <code> FF instead of the normal answer
      Together,  // the normal answer's messages in one write or one datagram
      Split,     // the normal answer in one write or datagram cut before its last byte, FF 20 ms later
      Late,      // the normal answer with its last message `delay` late
      Stale,     // over IP: first a completion with the previous sequence number, then the normal answer
      Close,     // raw TCP: the camera closes the connection
      Exact,     // exactly `sends`
    };
    Kind kind = Kind::Normal;
    std::uint8_t code = 0x02;
    std::chrono::milliseconds delay{0};
    std::vector<Send> sends;

    static Answer normal() { return {}; }
    static Answer silent() { return {Kind::Silent}; }
    static Answer ack_only() { return {Kind::AckOnly}; }
    static Answer error(std::uint8_t code) { return {Kind::Error, code}; }
    static Answer together() { return {Kind::Together}; }
    static Answer split() { return {Kind::Split}; }
    static Answer late(std::chrono::milliseconds delay) { return {Kind::Late, 0, delay}; }
    static Answer stale() { return {Kind::Stale}; }
    static Answer close() { return {Kind::Close}; }
    static Answer exact(std::vector<Send> sends) { return {Kind::Exact, 0, {}, std::move(sends)}; }
  };

  // What arrived: one datagram, or one message framed at FF on TCP.
  struct Received {
    Bytes wire;                      // as it arrived, header and all
    Bytes packet;                    // the VISCA bytes (the payload over IP)
    std::uint16_t payload_type = 0;  // VISCA over IP only
    std::uint32_t sequence = 0;      // VISCA over IP only
    bool reset = false;              // the VISCA-over-IP sequence reset
  };

  // The messages a camera sends.
  static Bytes ack() { return {0x90, 0x41, 0xFF}; }
  static Bytes completion(const Bytes& payload = {});  // 90 51 FF, or 90 50 <payload> FF
  static Bytes error_message(std::uint8_t code) { return {0x90, 0x60, code, 0xFF}; }

  // Listens on `address` (a loopback address, or one in a test's own network
  // namespace) at `port`, or at a free port when it is 0.
  explicit ViscaCamera(Transport transport, const std::string& address = "127.0.0.1", std::uint16_t port = 0);
  ~ViscaCamera();
  ViscaCamera(const ViscaCamera&) = delete;
  ViscaCamera& operator=(const ViscaCamera&) = delete;

  std::uint16_t port() const;

  // Answers the next packets, one queued answer each, in order.
  void answer_next(Answer answer);
  // How packets are answered once the queue is empty (normal to begin with).
  void answer_rest(Answer answer);
  // The completion payload for an inquiry packet.
  void set_inquiry_answer(const Bytes& inquiry, const Bytes& payload);
  // Runs `reaction` on the camera's thread whenever `packet` arrives, before
  // the packet is answered: a camera whose readings move with its commands.
  // The reaction may call the camera's own methods.
  void react_to(const Bytes& packet, std::function<void()> reaction);
  // Whether a normal answer to the inquiry packet is nothing at all, as from a
  // camera that ignores it while it answers the others.
  void ignore_inquiry(const Bytes& inquiry, bool ignore);
  // Whether the sequence reset gets its control reply (it does to begin with).
  void answer_resets(bool answer);

  // Everything received, resets included, in arrival order.
  std::vector<Received> received() const;
  // The VISCA packets received, resets left out.
  std::vector<Bytes> packets() const;
  // Waits until `count` packets (resets left out) have arrived; false on time-out.
  bool wait_for_packets(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  // Waits until the camera has made `count` sends of answers (resets left out);
  // false on time-out. Tells when a late answer has reached the link's side: a
  // write counts once the link's system has acknowledged it, and a datagram on
  // loopback is in the link's queue when its send returns.
  bool wait_for_sent(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

  struct Server;

 private:
  std::unique_ptr<Server> server_;
};

}  // namespace tavrin::test
