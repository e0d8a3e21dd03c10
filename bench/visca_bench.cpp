// VISCA costs: the builders and the parser alone, and one command exchange
// (command, acknowledgement, completion) against the stand-in camera on
// loopback, next to the same bytes moved by a bare blocking socket, which is
// the floor the link stands on.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "core/runtime.hpp"
#include "peers/visca_camera.hpp"
#include "support/bench_camera.hpp"
#include "support/bench_report.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_inquiry.hpp"
#include "transport/visca/visca_link.hpp"
#include "transport/visca/visca_over_ip.hpp"
#include "transport/visca/visca_reply.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::transport;
using namespace tavrin::bench_support;
namespace asio = boost::asio;
using Camera = test::ViscaCamera;

// Each timed benchmark below makes this many round trips in its single iteration, so its report
// sorts 10000 samples and takes the p99 at index 9900.
constexpr int kExchanges = 10000;

// The first argument cycles 1 to 8 and then 0, so consecutive calls do not build the same packet;
// DoNotOptimize keeps the result from being optimized away.
void BM_BuildPanTiltDrive(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(build_visca_pan_tilt_drive(++i % 9, 12, 10));
}
BENCHMARK(BM_BuildPanTiltDrive);

void BM_BuildDirectValue(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(build_visca_brightness(++i));
}
BENCHMARK(BM_BuildDirectValue);

// The preset number cycles through 0 to 199.
void BM_BuildPresetRecall(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(build_visca_preset_recall(++i % 200));
}
BENCHMARK(BM_BuildPresetRecall);

// The kind steps through the integer values 0 to 30 in turn, each cast straight to
// ViscaInquiryKind.
void BM_BuildInquiry(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(build_visca_inquiry(static_cast<ViscaInquiryKind>(++i % 31)));
}
BENCHMARK(BM_BuildInquiry);

// Each call wraps the same drive packet under a new, rising sequence number.
void BM_Encapsulate(benchmark::State& state) {
  const auto packet = build_visca_pan_tilt_drive(0, 12, 10);
  std::uint32_t sequence = 0;
  for (auto _ : state) benchmark::DoNotOptimize(encapsulate_visca(packet.bytes(), ++sequence, ViscaPayloadType::Command));
}
BENCHMARK(BM_Encapsulate);

// The same seven-byte reply is parsed on every iteration, so only the parser's cost is measured.
void BM_ParseCompletion(benchmark::State& state) {
  const std::array<std::uint8_t, 7> reply{0x90, 0x50, 0x00, 0x00, 0x01, 0x0E, 0xFF};
  for (auto _ : state) benchmark::DoNotOptimize(parse_visca_reply(reply));
}
BENCHMARK(BM_ParseCompletion);

desk::ViscaTransport transport_of(Camera::Transport t) {
  switch (t) {
    case Camera::Transport::EncapsulatedUdp:
      return desk::ViscaTransport::EncapsulatedUDP;
    case Camera::Transport::RawTcp:
      return desk::ViscaTransport::RawTCP;
    case Camera::Transport::RawUdp:
      return desk::ViscaTransport::RawUDP;
  }
  return desk::ViscaTransport::EncapsulatedUDP;
}

// kExchanges exchanges through the link, timed one by one on the runtime.
void BM_LinkExchange(benchmark::State& state) {
  // range(0) carries the transport's integer value, one of the three Args registered below.
  const auto transport = static_cast<Camera::Transport>(state.range(0));
  Camera camera(transport);
  core::Runtime runtime(2);
  auto link = run(runtime, open_visca_link("127.0.0.1", camera.port(), desk::ProtocolKind::GenericVisca,
                                           transport_of(transport)));
  // If the link cannot be opened, the benchmark is skipped with the error text instead of being
  // timed.
  if (!link) {
    state.SkipWithError(link.error().c_str());
    return;
  }
  // The loop runs as one coroutine on the runtime, so each span covers only the awaited exchange.
  // The reply is checked after its time is stored, and the throw reaches the benchmark through
  // run's future.
  auto exchanges = [](std::shared_ptr<ViscaLink> link) -> asio::awaitable<std::vector<Clock::duration>> {
    std::vector<Clock::duration> trips;
    trips.reserve(kExchanges);
    const auto packet = build_visca_home();
    for (int i = 0; i < kExchanges; ++i) {
      const auto started = Clock::now();
      const auto reply = co_await send_visca_command(link, packet);
      trips.push_back(Clock::now() - started);
      if (!reply) throw std::runtime_error(format_visca_error(reply.error()));
    }
    co_return trips;
  };
  for (auto _ : state) report(state, run(runtime, exchanges(*link)));
}
// With Iterations(1) and UseManualTime, the reported time is the sum that report sets, not the
// wall time of the loop.
BENCHMARK(BM_LinkExchange)
    ->ArgName("transport")
    ->Arg(static_cast<int>(Camera::Transport::EncapsulatedUdp))
    ->Arg(static_cast<int>(Camera::Transport::RawTcp))
    ->Arg(static_cast<int>(Camera::Transport::RawUdp))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The floor: the same datagrams moved by a blocking socket, nothing else.
void BM_FloorOverIp(benchmark::State& state) {
  // Each command goes out encapsulated with sequence i, starting at 1, and the loop waits for two
  // datagrams, the acknowledgement and then the completion.
  Camera camera(Camera::Transport::EncapsulatedUdp);
  asio::io_context context;
  asio::ip::udp::socket socket(context, asio::ip::udp::endpoint(asio::ip::udp::v4(), 0));
  socket.connect(asio::ip::udp::endpoint(asio::ip::make_address("127.0.0.1"), camera.port()));
  const auto packet = build_visca_home();
  std::array<std::uint8_t, 1024> buffer;
  for (auto _ : state) {
    std::vector<Clock::duration> trips;
    for (std::uint32_t i = 1; i <= kExchanges; ++i) {
      const auto started = Clock::now();
      socket.send(asio::buffer(encapsulate_visca(packet.bytes(), i, ViscaPayloadType::Command)));
      // On a datagram socket each receive takes exactly one datagram, so two receives match the
      // two replies.
      socket.receive(asio::buffer(buffer));  // acknowledgement
      socket.receive(asio::buffer(buffer));  // completion
      trips.push_back(Clock::now() - started);
    }
    report(state, std::move(trips));
  }
}
BENCHMARK(BM_FloorOverIp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FloorRawTcp(benchmark::State& state) {
  Camera camera(Camera::Transport::RawTcp);
  asio::io_context context;
  asio::ip::tcp::socket socket(context);
  socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), camera.port()));
  // Disabling Nagle's algorithm sends each small write at once, so the round trip is not held back
  // by coalescing.
  socket.set_option(asio::ip::tcp::no_delay(true));
  const auto packet = build_visca_home();
  // asio::read blocks until all six bytes are in, so the acknowledgement and completion are both
  // counted whether they arrive in one segment or in two.
  std::array<std::uint8_t, 6> reply;
  for (auto _ : state) {
    std::vector<Clock::duration> trips;
    for (int i = 0; i < kExchanges; ++i) {
      const auto started = Clock::now();
      asio::write(socket, asio::buffer(packet.bytes().data(), packet.size()));
      asio::read(socket, asio::buffer(reply));  // 90 41 FF 90 51 FF
      trips.push_back(Clock::now() - started);
    }
    report(state, std::move(trips));
  }
}
BENCHMARK(BM_FloorRawTcp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
