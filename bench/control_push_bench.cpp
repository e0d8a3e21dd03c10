// The control port's pushes: 32 clients connected to an application set up
// as at start-up; "select" sent by one of them, timed until the desk message
// it causes has reached all 32. Then a burst of channel notices, counting the
// channel messages a client receives for it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/setup.hpp"
#include "app/shell.hpp"
#include "commands/control_port.hpp"
#include "core/poll_until.hpp"
#include "core/runtime.hpp"
#include "integration/control/line_client.hpp"
#include "support/bench_report.hpp"
#include "support/quiet_app.hpp"
#include "support/run_async.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;
using test::LineClient;

// Each select is timed until all kClients have read a desk message. kNotices is the number of
// notices pushed in each iteration of the burst benchmark.
constexpr int kClients = 32;
constexpr int kSelects = 10000;
constexpr int kNotices = 1000;

// Lines are sorted by how they begin. A line starting with the cameraState key is a desk message,
// and the burst benchmark counts any other line as a channel message.
bool is_desk(const std::string& line) { return line.starts_with(R"({"cameraState")"); }

// Reads lines until the desk message; false when none comes.
bool read_to_desk(LineClient& client) {
  // Lines before the desk line are discarded. A failed read gives an empty line, which ends the
  // loop and returns false.
  while (auto line = client.line())
    if (is_desk(*line)) return true;
  return false;
}

struct Bench {
  // The desk file turns the control port on at `port` and is written before setup_application
  // runs. The control server task is passed in the setup options.
  Bench() : port(test::free_port()) {
    std::filesystem::create_directories(folders.root / "config" / "com.kelmworks.tavrin2");
    std::ofstream(folders.root / "config" / "com.kelmworks.tavrin2" / "desk.json")
        << R"({"control":{"enabled":true,"port":)" << port << "}}";
    if (auto done = app::setup_application(handle, std::vector<std::string>{"tavrin"},
                                           {.control_server = commands::run_control_server_task});
        !done)
      throw std::runtime_error(done.error());
    // Kept so that the benchmarks can reach the control server and the desk directly.
    state = handle.states->get();
    auto& server = *state->control_server;
    // Listening, and start-up's channel messages published.
    if (!core::poll_until(Clock::now() + std::chrono::seconds(20), [&] {
          auto texts = server.last_channel_texts.try_lock();
          return control::control_status_snapshot(server).listening && texts &&
                 std::ranges::none_of(**texts, &std::string::empty);
        }))
      throw std::runtime_error("the control port did not start");
    // Each client must read exactly ten lines after connecting, or set-up throws. Reading them
    // here keeps them out of the first timed read.
    for (int i = 0; i < kClients; ++i) {
      clients.push_back(std::make_unique<LineClient>(port));
      for (int line = 0; line < 10; ++line)
        if (!clients.back()->line()) throw std::runtime_error("no greeting");
    }
  }
  // Clients are dropped first, then the application gets up to 5 s to shut down.
  ~Bench() {
    clients.clear();
    app::shut_down(handle, std::chrono::seconds(5));
  }

  Folders folders{"control-bench"};
  std::uint16_t port;
  core::Runtime runtime{2};
  app::AppHandle handle{std::make_shared<QuietShell>(), &runtime, std::make_shared<app::StateRegistry>()};
  std::shared_ptr<app::AppState> state;
  std::vector<std::unique_ptr<LineClient>> clients;
};

void BM_SelectToDeskPushAtAllClients(benchmark::State& bench_state) {
  Bench bench;
  for (auto _ : bench_state) {
    std::vector<Clock::duration> times;
    times.reserve(kSelects);
    for (int i = 0; i < kSelects; ++i) {
      // Alternates between channel 1 and 2 (i=0 gives 1, i=1 gives 2), so no two consecutive
      // selects name the same channel.
      const std::string line = R"({"cmd":"select","channel":)" + std::to_string(i % 2 + 1) + "}\n";
      const auto started = Clock::now();
      if (!bench.clients[0]->send(line)) throw std::runtime_error("send failed");
      // Only client 0 sends, but the clock runs until every client, the sender included, has read
      // a desk message. Clients are read one after another, so the time includes the slowest.
      for (auto& client : bench.clients)
        if (!read_to_desk(*client)) throw std::runtime_error("no desk message");
      times.push_back(Clock::now() - started);
    }
    report(bench_state, std::move(times));
  }
}
BENCHMARK(BM_SelectToDeskPushAtAllClients)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NoticeBurstMessagesPerChannel(benchmark::State& bench_state) {
  Bench bench;
  auto& server = *bench.state->control_server;
  for (auto _ : bench_state) {
    // Every channel's message changes once, then a burst of notices for them.
    test::run_async(bench.runtime.executor(), [](app::AppState& s) -> boost::asio::awaitable<void> {
      auto desk = co_await s.desk.lock();
      for (auto& channel : desk->channels) channel.name += "'";
    }(*bench.state));
    // i % 8 spreads the 1000 notices over channels 0 to 7, 125 each.
    for (int i = 0; i < kNotices; ++i) control::push_update_notice(server, control::ChannelChanged{std::size_t(i % 8)});
    // Changing the selection and pushing DeskChanged last gives client 0 a desk message that marks
    // the end of the burst.
    bench.state->selected_channel = (bench.state->selected_channel + 1) % 8;
    control::push_update_notice(server, control::DeskChanged{});
    int channel_messages = 0;
    // Counts every line before the desk line. A failed read also ends the count.
    while (auto line = bench.clients[0]->line()) {
      if (is_desk(*line)) break;
      ++channel_messages;
    }
    // The other clients are read up to the same desk message so the next iteration starts from it.
    // Their results are not checked.
    for (std::size_t i = 1; i < bench.clients.size(); ++i) read_to_desk(*bench.clients[i]);
    bench_state.counters["channel_messages"] = channel_messages;
  }
}
BENCHMARK(BM_NoticeBurstMessagesPerChannel)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
