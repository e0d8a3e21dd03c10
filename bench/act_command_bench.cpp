// The act command as the page sends it: a pan-tilt drive dispatched by name
// with its JSON arguments, read, checked and run through the act command's
// body and the action executor, timed until its VISCA packet arrives at a
// bare socket standing in for the camera. The application is set up as at
// start-up, in a folder of its own. The camera's answer is sent only after
// the clock has stopped, so that the next action finds the link free.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/use_future.hpp>

#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "app/setup.hpp"
#include "app/shell.hpp"
#include "channel/channel_session.hpp"
#include "commands/register_commands.hpp"
#include "core/runtime.hpp"
#include "transport/visca/visca_link.hpp"

namespace {

using namespace tavrin;
namespace asio = boost::asio;
using asio::ip::udp;
using Clock = std::chrono::steady_clock;

constexpr int kActions = 10000;

// Events go nowhere: the page's side is not measured.
class QuietShell : public app::Shell {
 public:
  bool emit_text(std::string_view, std::string_view) override { return true; }
  core::Result<void> install_menu() override { return {}; }
  core::Result<void> open_recording_window() override { return {}; }
};

// The application's folders, removed afterwards.
struct Folders {
  Folders() {
    char name[] = "/tmp/tavrin-act-bench-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("no temporary folder");
    root = name;
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  }
  ~Folders() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
};

struct Bench {
  Bench() {
    commands::register_commands(dispatcher);
    if (auto done = app::setup_application(handle, std::vector<std::string>{"tavrin"}); !done)
      throw std::runtime_error(done.error());
    channel = handle.states->get()->channels[0];
    auto opened = run(transport::open_visca_link("127.0.0.1", camera.local_endpoint().port(),
                                                 desk::ProtocolKind::GenericVisca, desk::ViscaTransport::RawUDP));
    if (!opened) throw std::runtime_error(opened.error());
    run([](std::shared_ptr<channel::ChannelRuntime> channel, std::shared_ptr<transport::ViscaLink> link,
           desk::ChannelConfig config) -> asio::awaitable<void> {
      *co_await channel->config.lock() = std::move(config);
      *co_await channel->visca_link.lock() = std::move(link);
    }(channel, *opened, generic_visca()));
  }
  ~Bench() {
    run(channel::disconnect_channel_session(channel));
    handle.tasks->close(std::chrono::seconds(5));
  }

  static desk::ChannelConfig generic_visca() {
    desk::ChannelConfig config;
    config.protocolKind = desk::ProtocolKind::GenericVisca;
    return config;
  }

  template <typename T>
  T run(asio::awaitable<T> task) {
    return asio::co_spawn(runtime.executor(), std::move(task), asio::use_future).get();
  }

  std::future<core::Result<std::string>> act(const nlohmann::json& args) {
    auto reply = std::make_shared<std::promise<core::Result<std::string>>>();
    auto future = reply->get_future();
    dispatcher.dispatch({"act", args, [reply](core::Result<std::string> result) { reply->set_value(result); }});
    return future;
  }

  udp::endpoint receive() {
    udp::endpoint from;
    camera.receive_from(asio::buffer(received), from);
    return from;
  }
  void complete(const udp::endpoint& to) { camera.send_to(asio::buffer(kAckAndCompletion), to); }

  static constexpr std::array<std::uint8_t, 6> kAckAndCompletion{0x90, 0x41, 0xFF, 0x90, 0x51, 0xFF};
  Folders folders;
  asio::io_context context;
  udp::socket camera{context, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  std::array<std::uint8_t, 64> received{};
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
      const auto link_end = bench.receive();
      times.push_back(Clock::now() - started);
      bench.complete(link_end);
      if (!reply.get()) throw std::runtime_error("act was rejected");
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
BENCHMARK(BM_ActDrivePanTiltToPacket)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
