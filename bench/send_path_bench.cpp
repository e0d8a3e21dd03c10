// The path from an operator's action to its VISCA packet on the wire: the
// picture value step (store, hold the poll, suppress the reading and schedule
// its read-back, publish, take the send lock, check the ticket) up to the
// moment the packet arrives at a bare socket standing in for the camera. The
// camera's answer is not part of the time: it is sent only after the clock
// has stopped, so that the next action finds the link free. Beside it, the
// floor: the same datagram sent by a bare post to an idle thread, with none
// of the channel's code. Also, at the channel's own timing, when the
// read-back of a changed value arrives.
#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "channel/planning/store_steps.hpp"
#include "channel/readings/interaction.hpp"
#include "channel/runtime/channel_runtime.hpp"
#include "core/runtime.hpp"
#include "support/bench_camera.hpp"
#include "support/bench_report.hpp"
#include "transport/visca/visca_commands.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;

constexpr int kActions = 10000;

// The floor under BM_ActionToPacket: kActions brightness packets, each posted
// from this thread to an idle thread that sends it, timed from the post to
// its arrival.
void BM_PostToPacketFloor(benchmark::State& state) {
  namespace net = boost::asio;
  BareCamera camera;
  net::io_context context;
  auto idle = net::make_work_guard(context);
  net::ip::udp::socket socket(context, net::ip::udp::v4());
  socket.connect(net::ip::udp::endpoint(net::ip::make_address("127.0.0.1"), camera.port()));
  std::thread sender([&context] { context.run(); });
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto packet = transport::build_visca_brightness(i % 101);
      const auto started = Clock::now();
      net::post(context, [&socket, packet] { socket.send(net::buffer(packet.bytes().data(), packet.size())); });
      camera.receive();
      times.push_back(Clock::now() - started);
    }
    report(state, std::move(times));
  }
  idle.reset();
  sender.join();
}
BENCHMARK(BM_PostToPacketFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// kActions brightness actions, each timed from its start to its packet.
void BM_ActionToPacket(benchmark::State& state) {
  BareCameraChannel bench;
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto started = Clock::now();
      auto action =
          start(bench.channel->strand, channel::apply_picture_value(bench.channel, channel::kBrightnessSetting, i % 101));
      const auto link_end = bench.camera.receive();
      times.push_back(Clock::now() - started);
      bench.camera.complete(link_end);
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
  BareCameraChannel bench;
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    for (int round = 0; round < 3; ++round) {
      if (drag) run(bench.channel, channel::set_interacting(bench.channel, true));
      auto action =
          start(bench.channel->strand, channel::apply_picture_value(bench.channel, channel::kBrightnessSetting, round));
      bench.camera.complete(bench.camera.receive());
      action.get();
      if (drag) run(bench.channel, channel::set_interacting(bench.channel, false));
      const auto settled = Clock::now();
      const auto link_end = bench.camera.receive();
      times.push_back(Clock::now() - settled);
      bench.camera.answer_inquiry(link_end);
    }
    report(state, std::move(times));
  }
}
BENCHMARK(BM_ReadBackDelay)->ArgName("drag")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
