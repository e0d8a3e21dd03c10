// An operator's pan-tilt drive through the action executor, from the call to
// the moment its VISCA packet arrives at a bare socket standing in for the
// camera: the camcorder, ONVIF and AW slots looked at, the configuration
// copied, the poll held, the state published, the send lock taken. The
// camera's answer is sent only after the clock has stopped, so that the next
// action finds the link free.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_future.hpp>

#include "channel/action_executor.hpp"
#include "channel/channel_runtime.hpp"
#include "core/runtime.hpp"
#include "transport/visca/visca_link.hpp"

namespace {

using namespace tavrin;
namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

constexpr int kActions = 10000;

desk::ChannelConfig generic_visca() {
  desk::ChannelConfig config;
  config.protocolKind = desk::ProtocolKind::GenericVisca;
  return config;
}

struct Bench {
  Bench() {
    auto opened = run(transport::open_visca_link("127.0.0.1", camera.local_endpoint().port(),
                                                 desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP));
    if (!opened) throw std::runtime_error(opened.error());
    run([](std::shared_ptr<channel::ChannelRuntime> channel,
           std::shared_ptr<transport::ViscaLink> link) -> asio::awaitable<void> {
      auto slot = co_await channel->visca_link.lock();
      *slot = std::move(link);
    }(channel, *opened));
  }

  template <typename T>
  std::future<T> start(asio::awaitable<T> task) {
    return asio::co_spawn(runtime.executor(), std::move(task), asio::use_future);
  }
  template <typename T>
  T run(asio::awaitable<T> task) {
    return start(std::move(task)).get();
  }

  udp::endpoint receive() {
    udp::endpoint from;
    camera.receive_from(asio::buffer(received), from);
    return from;
  }
  void complete(const udp::endpoint& to) { camera.send_to(asio::buffer(kAckAndCompletion), to); }

  static constexpr std::array<std::uint8_t, 6> kAckAndCompletion{0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF};
  asio::io_context context;
  udp::socket camera{context, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::array<std::uint8_t, 64> received{};
  std::shared_ptr<channel::ChannelRuntime> channel = std::make_shared<channel::ChannelRuntime>(
      0, generic_visca(), [](std::size_t, channel::ChannelState) {}, [](std::size_t) {});
  // Stopped first, so that no task outlives the channel.
  core::Runtime runtime{2};
};

// kActions pan-tilt drives, each timed from its start to its packet.
void BM_DrivePanTiltToPacket(benchmark::State& state) {
  Bench bench;
  const channel::Action drive{channel::ActionType::DrivePanTilt, channel::DrivePanTilt{"upLeft", 30, 30}};
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto started = Clock::now();
      auto action = bench.start(channel::execute_action(bench.channel, drive));
      const auto link_end = bench.receive();
      times.push_back(Clock::now() - started);
      bench.complete(link_end);
      action.get();
    }
    std::sort(times.begin(), times.end());
    auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    Clock::duration total{};
    for (auto t : times) total += t;
    state.SetIterationTime(std::chrono::duration<double>(total).count());
    state.counters["median_us"] = micros(times[times.size() / 2]);
    state.counters["p99_us"] = micros(times[times.size() * 99 / 100]);
    state.counters["max_us"] = micros(times.back());
  }
}
BENCHMARK(BM_DrivePanTiltToPacket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
