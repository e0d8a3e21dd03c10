/*
 * Runs an ATEM switcher peer on loopback. Impl owns an io_context driven by its own thread and a
 * UDP socket on an ephemeral port. A coroutine receives each datagram, remembers its sender as the
 * client, records it and answers it. Methods called from the test thread go through Impl::run,
 * which posts the job to that thread and blocks until it finishes. Impl state is therefore only
 * touched there, while received_ is shared under mutex_.
 */
#include "peers/atem_switcher.hpp"

#include <boost/asio.hpp>

#include <array>
#include <future>
#include <optional>
#include <thread>

namespace tavrin::test {
namespace asio = boost::asio;
using asio::ip::udp;

namespace {

// Flag bits in the header's first byte, which also holds the top of the length.
constexpr std::uint8_t kHello = 0x10;
constexpr std::uint8_t kAckRequested = 0x08;
constexpr std::uint8_t kAck = 0x80;

// Writes big-endian: 0x1234 at `at` becomes 0x12 then 0x34.
void put_u16(AtemSwitcher::Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// A 12-byte header: flags and length, session id, packet id.
AtemSwitcher::Bytes packet(std::uint8_t flags, std::uint16_t session, std::uint16_t packet_id,
                           const std::vector<AtemSwitcher::Bytes>& commands) {
  AtemSwitcher::Bytes bytes(12, 0);
  for (const auto& command : commands) bytes.insert(bytes.end(), command.begin(), command.end());
  // The length counts the 12-byte header plus all commands; e.g. one 12-byte command gives 24
  // (0x00 0x18).
  put_u16(bytes, 0, static_cast<std::uint16_t>(bytes.size()));
  // The length is written first and the flags are ORed in afterwards, because they share byte 0.
  bytes[0] |= flags;
  put_u16(bytes, 2, session);
  // The packet id goes in bytes 10 and 11; bytes 4 to 9 stay zero.
  put_u16(bytes, 10, packet_id);
  return bytes;
}

}  // namespace

struct AtemSwitcher::Impl {
  asio::io_context io;
  // Optional so the socket can be created on the io thread after the thread starts.
  std::optional<udp::socket> socket;
  // The last sender; replies go nowhere until a datagram has arrived.
  std::optional<udp::endpoint> client;
  std::thread thread;
  HelloAnswer hello_answer = HelloAnswer::Accept;
  std::vector<Bytes> dump;
  std::uint16_t session = 0;
  // Set only by an accepting hello answer, so the state dump is sent once per accepted hello.
  bool awaiting_hello_ack = false;

  template <typename Job>
  void run(Job job) {
    // `done` is captured by reference; that holds because the caller blocks on the future until
    // set_value runs.
    std::promise<void> done;
    asio::post(io, [&] {
      job();
      done.set_value();
    });
    done.get_future().get();
  }

  void send(const Bytes& datagram) {
    if (!client) return;
    // Send errors are ignored; the test sees only what the client receives.
    boost::system::error_code ignored;
    socket->send_to(asio::buffer(datagram), *client, 0, ignored);
  }

  // The switcher's side of one datagram.
  void answer(const Bytes& datagram) {
    // Anything shorter than a header gets no answer, though it has already been recorded.
    if (datagram.size() < 12) return;
    if (datagram[0] & kHello) {
      // The client's session id from bytes 2 and 3 is echoed in the hello answer and reused for
      // later packets.
      session = static_cast<std::uint16_t>((datagram[2] << 8) | datagram[3]);
      if (hello_answer == HelloAnswer::Silent) return;
      Bytes hello(20, 0);
      hello[0] = kHello;
      hello[1] = 20;
      put_u16(hello, 2, session);
      hello[12] = hello_answer == HelloAnswer::Accept ? 0x02 : 0x03;
      // Only an accepting answer arms the dump; a refusal leaves it disarmed.
      awaiting_hello_ack = hello_answer == HelloAnswer::Accept;
      send(hello);
      return;
    }
    // Any packet with the ack flag triggers the dump, but only while it is armed.
    if ((datagram[0] & kAck) && awaiting_hello_ack) {
      awaiting_hello_ack = false;
      // The session's own packets carry the switcher's id, the client's with the top bit set.
      std::uint16_t id = 0;
      // Dump packet ids count from 1, one command per packet.
      for (const auto& command : dump) send(packet(kAckRequested, session | 0x8000, ++id, {command}));
    }
  }
};

AtemSwitcher::AtemSwitcher() : impl_(std::make_unique<Impl>()) {
  // The work guard keeps io.run from returning before any work has been posted.
  auto work = asio::make_work_guard(impl_->io);
  impl_->thread = std::thread([this, work = std::move(work)] { impl_->io.run(); });
  // port_ is set on the io thread, but it is readable here because run waits for the job to
  // finish.
  impl_->run([this] {
    auto& socket = impl_->socket.emplace(impl_->io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = socket.local_endpoint().port();
  });
  asio::co_spawn(
      impl_->io,
      [this]() -> asio::awaitable<void> {
        std::array<std::uint8_t, 4096> buffer;
        for (;;) {
          udp::endpoint from;
          auto [error, size] = co_await impl_->socket->async_receive_from(asio::buffer(buffer), from,
                                                                           asio::as_tuple(asio::use_awaitable));
          // Stopping the io_context ends the loop; other receive errors are skipped.
          if (error == asio::error::operation_aborted) co_return;
          if (error) continue;
          Bytes datagram(buffer.begin(), buffer.begin() + size);
          impl_->client = from;
          // Each datagram is recorded before it is answered.
          note([&] { received_.push_back(datagram); });
          impl_->answer(datagram);
        }
      },
      asio::detached);
}

AtemSwitcher::~AtemSwitcher() {
  // Stopping first means the receive coroutine is never resumed once the thread is joined.
  impl_->io.stop();
  impl_->thread.join();
}

AtemSwitcher::Bytes AtemSwitcher::command(std::string_view name, const Bytes& data) {
  Bytes bytes(8, 0);
  put_u16(bytes, 0, static_cast<std::uint16_t>(8 + data.size()));
  // Always copies four characters, so `name` must hold at least four.
  std::copy(name.begin(), name.begin() + 4, bytes.begin() + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

AtemSwitcher::Bytes AtemSwitcher::program_input(std::uint8_t mix_effect, std::uint16_t source) {
  // Data is the mix effect, a zero byte, then the source big-endian, so the command is 12 bytes
  // long.
  return command("PrgI", {mix_effect, 0, static_cast<std::uint8_t>(source >> 8),
                          static_cast<std::uint8_t>(source & 0xFF)});
}

AtemSwitcher::Bytes AtemSwitcher::preview_input(std::uint8_t mix_effect, std::uint16_t source) {
  // Same as PrgI plus four zero bytes, so the command is 16 bytes long.
  return command("PrvI", {mix_effect, 0, static_cast<std::uint8_t>(source >> 8),
                          static_cast<std::uint8_t>(source & 0xFF), 0, 0, 0, 0});
}

AtemSwitcher::Bytes AtemSwitcher::input_tally(const Bytes& inputs) {
  // A big-endian input count, followed by one byte per input.
  Bytes data{static_cast<std::uint8_t>(inputs.size() >> 8), static_cast<std::uint8_t>(inputs.size() & 0xFF)};
  data.insert(data.end(), inputs.begin(), inputs.end());
  return command("TlIn", data);
}

void AtemSwitcher::answer_hellos(HelloAnswer answer) {
  impl_->run([&] { impl_->hello_answer = answer; });
}

void AtemSwitcher::set_state_dump(std::vector<Bytes> commands) {
  impl_->run([&] { impl_->dump = std::move(commands); });
}

std::vector<AtemSwitcher::Bytes> AtemSwitcher::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void AtemSwitcher::send_packet(std::uint16_t packet_id, const std::vector<Bytes>& commands) {
  // Uses the session id from the last hello with the top bit set; this is 0x8000 before any hello.
  impl_->run([&] { impl_->send(packet(kAckRequested, impl_->session | 0x8000, packet_id, commands)); });
}

void AtemSwitcher::send_raw(const Bytes& datagram) {
  impl_->run([&] { impl_->send(datagram); });
}

}  // namespace tavrin::test
