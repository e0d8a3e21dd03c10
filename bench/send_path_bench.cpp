// The path from an operator's action to its VISCA packet on the wire: the
// picture value step (store, hold the poll, suppress the reading and schedule
// its read-back, publish, take the send lock, check the ticket) up to the
// moment the packet arrives at a bare socket standing in for the camera. The
// camera's answer is not part of the time: it is sent only after the clock
// has stopped, so that the next action finds the link free. Also, at the
// channel's own timing, when the read-back of a changed value arrives.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <stdexcept>
#include <memory>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_future.hpp>

#include "channel/channel_runtime.hpp"
#include "channel/interaction.hpp"
#include "channel/store_steps.hpp"
#include "core/runtime.hpp"
#include "transport/visca/visca_link.hpp"

namespace {

using namespace tavrin;
namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

constexpr int kActions = 10000;

void report(benchmark::State& state, std::vector<Clock::duration> times) {
  std::sort(times.begin(), times.end());
  auto micros = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
  Clock::duration total{};
  for (auto t : times) total += t;
  state.SetIterationTime(std::chrono::duration<double>(total).count());
  state.counters["median_us"] = micros(times[times.size() / 2]);
  state.counters["p99_us"] = micros(times[times.size() * 99 / 100]);
  state.counters["max_us"] = micros(times.back());
}

// A channel on a runtime of its own whose raw UDP link reaches a bare socket
// that plays the camera from the benchmark's thread.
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

  // Waits for the next packet; returns where it came from.
  udp::endpoint receive() {
    udp::endpoint from;
    camera.receive_from(asio::buffer(received), from);
    return from;
  }
  void complete(const udp::endpoint& to) { camera.send_to(asio::buffer(kAckAndCompletion), to); }
  void answer_inquiry(const udp::endpoint& to) { camera.send_to(asio::buffer(kInquiryAnswer), to); }

  static constexpr std::array<std::uint8_t, 6> kAckAndCompletion{0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF};
  static constexpr std::array<std::uint8_t, 7> kInquiryAnswer{0x90, 0x50, 0x00, 0x00, 0x02, 0x0A, 0xFF};
  asio::io_context context;
  udp::socket camera{context, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::array<std::uint8_t, 64> received{};
  std::shared_ptr<channel::ChannelRuntime> channel = std::make_shared<channel::ChannelRuntime>(
      0, desk::ChannelConfig{}, [](std::size_t, channel::ChannelState) {}, [](std::size_t) {});
  // Stopped first, so that no task outlives the channel.
  core::Runtime runtime{2};
};

// kActions brightness actions, each timed from its start to its packet.
void BM_ActionToPacket(benchmark::State& state) {
  Bench bench;
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto started = Clock::now();
      auto action = bench.start(channel::apply_picture_value(bench.channel, channel::kBrightnessSetting, i % 101));
      const auto link_end = bench.receive();
      times.push_back(Clock::now() - started);
      bench.complete(link_end);
      action.get();
    }
    report(state, std::move(times));
  }
}
BENCHMARK(BM_ActionToPacket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// At the channel's own timing: how long after the last send (or after the
// end of the drag) the read-back inquiry arrives. A few rounds, seconds each.
void BM_ReadBackDelay(benchmark::State& state) {
  const bool drag = state.range(0) != 0;
  Bench bench;
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    for (int round = 0; round < 3; ++round) {
      if (drag) bench.run(channel::set_interacting(bench.channel, true));
      auto action = bench.start(channel::apply_picture_value(bench.channel, channel::kBrightnessSetting, round));
      bench.complete(bench.receive());
      action.get();
      if (drag) bench.run(channel::set_interacting(bench.channel, false));
      const auto settled = Clock::now();
      const auto link_end = bench.receive();
      times.push_back(Clock::now() - settled);
      bench.answer_inquiry(link_end);
    }
    report(state, std::move(times));
  }
}
BENCHMARK(BM_ReadBackDelay)->ArgName("drag")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
