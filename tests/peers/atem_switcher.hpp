// A stand-in ATEM switcher on loopback, speaking the UDP control protocol's
// packet header to the byte. It answers a client's hello with a hello packet
// (accepting the session, or refusing it on request), then sends the state
// dump it was given in acknowledgement-requested packets; the test adds state
// packets, keep-alives and resends, or lets it fall silent. It records every
// datagram it receives. It runs on a thread of its own; every method may be
// called from the test's thread.
#pragma once
#include "peers/peer_records.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tavrin::test {

class AtemSwitcher : public PeerRecords {
 public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  AtemSwitcher();
  ~AtemSwitcher();
  AtemSwitcher(const AtemSwitcher&) = delete;
  AtemSwitcher& operator=(const AtemSwitcher&) = delete;

  std::uint16_t port() const { return port_; }

  // One command: length, two unused bytes, the four-letter name, `data`.
  static Bytes command(std::string_view name, const Bytes& data);
  static Bytes program_input(std::uint8_t mix_effect, std::uint16_t source);  // "PrgI"
  static Bytes preview_input(std::uint8_t mix_effect, std::uint16_t source);  // "PrvI"
  static Bytes input_tally(const Bytes& inputs);                             // "TlIn"

  // How a hello is answered: accepted (byte 12 = 0x02), refused (0x03), or
  // not at all.
  enum class HelloAnswer { Accept, Refuse, Silent };
  void answer_hellos(HelloAnswer answer);
  // The commands sent, each in its own acknowledgement-requested packet, once
  // the client has acknowledged an accepting hello answer.
  void set_state_dump(std::vector<Bytes> commands);

  // Every datagram received, in order.
  std::vector<Bytes> received() const;

  // Sends to the client that wrote last: a packet with the acknowledgement-
  // requested flag, the given packet id and the commands.
  void send_packet(std::uint16_t packet_id, const std::vector<Bytes>& commands);
  // Sends raw bytes as one datagram to the client that wrote last.
  void send_raw(const Bytes& datagram);

 private:
  struct Impl;
  std::uint16_t port_ = 0;
  std::vector<Bytes> received_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin::test
