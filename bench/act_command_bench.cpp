// The act command as the page sends it: a pan-tilt drive dispatched by name
// with its JSON arguments, read, checked and run through the act command's
// body and the action executor, timed until its VISCA packet arrives at a
// bare socket standing in for the camera. The application is set up as at
// start-up, in a folder of its own. The camera's answer is sent only after
// the clock has stopped, so that the next action finds the link free.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/shell.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/on_strand.hpp"
#include "commands/register_commands.hpp"
#include "core/runtime.hpp"
#include "support/bench_camera.hpp"
#include "support/bench_report.hpp"
#include "support/quiet_app.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;
namespace asio = boost::asio;

constexpr int kActions = 10000;

struct Bench {
  Bench() {
    commands::register_commands(dispatcher);
    if (auto done = app::setup_application(handle, std::vector<std::string>{"tavrin"}); !done)
      throw std::runtime_error(done.error());
    channel = handle.states->get()->channels[0];
    auto configuring = [](std::shared_ptr<channel::ChannelRuntime> channel) -> asio::awaitable<void> {
      channel->config = generic_visca_config();
      co_return;
    }(channel);
    run(runtime, channel::on_strand(channel, std::move(configuring)));
    attach_raw_udp_link(runtime, channel, camera.port());
  }
  ~Bench() {
    run(runtime, channel::disconnect_channel_session(channel));
    handle.tasks->close(std::chrono::seconds(5));
  }

  std::future<core::Result<std::string>> act(const nlohmann::json& args) {
    auto reply = std::make_shared<std::promise<core::Result<std::string>>>();
    auto future = reply->get_future();
    dispatcher.dispatch({"act", app::read_command_args(args.dump()), [reply](core::Result<std::string> result) { reply->set_value(result); }});
    return future;
  }

  Folders folders{"act-bench"};
  BareCamera camera;
  // Stopped after everything below it, so that no task outlives the state.
  core::Runtime runtime{2};
  app::AppHandle handle{std::make_shared<QuietShell>(), &runtime, std::make_shared<app::StateRegistry>()};
  app::Dispatcher dispatcher{handle};
  std::shared_ptr<channel::ChannelRuntime> channel;
};

// kActions pan-tilt drives, each timed from its dispatch to its packet.
void BM_ActDrivePanTiltToPacket(benchmark::State& state) {
  Bench bench;
  const nlohmann::json args = nlohmann::json::parse(
      R"({"index":0,"action":{"type":"drivePanTilt","value":{"direction":"upLeft","pan":30,"tilt":30}}})");
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    times.reserve(kActions);
    for (int i = 0; i < kActions; ++i) {
      const auto started = Clock::now();
      auto reply = bench.act(args);
      const auto link_end = bench.camera.receive();
      times.push_back(Clock::now() - started);
      bench.camera.complete(link_end);
      if (!reply.get()) throw std::runtime_error("act was rejected");
    }
    report(state, std::move(times));
  }
}
BENCHMARK(BM_ActDrivePanTiltToPacket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
