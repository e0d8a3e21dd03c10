// The VISCA poll at the desk's own timing. Eight channels, each online to a
// stand-in camera of its own on loopback, polled for a minute: the CPU time the
// channels' side spends (the cameras run in a child process, so that their
// work is not counted). And the wall time of one full and one partial pass
// against a stand-in camera.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "channel/runtime/channel_runtime.hpp"
#include "channel/runtime/channel_session.hpp"
#include "channel/runtime/on_strand.hpp"
#include "channel/visca/visca_poll.hpp"
#include "core/runtime.hpp"
#include "peers/visca_camera.hpp"
#include "support/bench_camera.hpp"
#include "support/bench_report.hpp"
#include "transport/visca/visca_inquiry.hpp"

namespace {

using namespace tavrin;
using namespace tavrin::bench_support;
using Camera = test::ViscaCamera;

constexpr std::size_t kChannels = 8;
constexpr auto kMeasured = std::chrono::seconds(60);
constexpr int kPasses = 300;

// Answers every inquiry with a completion, as a camera with every reading.
void answer_every_inquiry(Camera& camera) {
  for (int i = 0; i < transport::kViscaInquiryKindCount; ++i) {
    const auto kind = static_cast<transport::ViscaInquiryKind>(i);
    const auto packet = transport::build_visca_inquiry(kind);
    Camera::Bytes payload{0x00, 0x00, 0x00, 0x01};
    if (kind == transport::ViscaInquiryKind::PanTiltPosition) payload.assign(8, 0x00);
    if (kind == transport::ViscaInquiryKind::ExposureMode) payload = {0x03};
    camera.set_inquiry_answer({packet.bytes().begin(), packet.bytes().end()}, payload);
  }
}

// Stand-in cameras in a child process, listening on loopback until the
// process ends.
class CameraProcess {
 public:
  explicit CameraProcess(std::size_t count) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("no fork");
    if (pid_ == 0) {
      close(pipe_ends[0]);
      std::vector<std::unique_ptr<Camera>> cameras;
      for (std::size_t i = 0; i < count; ++i) {
        cameras.push_back(std::make_unique<Camera>(Camera::Transport::RawUdp));
        answer_every_inquiry(*cameras.back());
        const std::uint16_t port = cameras.back()->port();
        if (write(pipe_ends[1], &port, sizeof port) != sizeof port) _exit(1);
      }
      close(pipe_ends[1]);
      for (;;) pause();
    }
    close(pipe_ends[1]);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint16_t port = 0;
      if (read(pipe_ends[0], &port, sizeof port) != sizeof port) throw std::runtime_error("no camera");
      ports_.push_back(port);
    }
    close(pipe_ends[0]);
  }
  ~CameraProcess() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  const std::vector<std::uint16_t>& ports() const { return ports_; }

 private:
  pid_t pid_ = -1;
  std::vector<std::uint16_t> ports_;
};

desk::ChannelConfig visca_camera(std::uint16_t port) {
  desk::ChannelConfig config;
  config.isEnabled = true;
  config.host = "127.0.0.1";
  config.port = port;
  config.protocolKind = desk::ProtocolKind::GenericVisca;
  config.viscaTransport = desk::ViscaTransport::RawUDP;
  return config;
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Eight channels online and polling for a minute; CPU time over wall time, in
// per cent of one core, and the passes made.
void BM_EightChannelsPollingForAMinute(benchmark::State& state) {
  CameraProcess cameras(kChannels);  // forked before any thread of this process starts
  std::atomic<std::uint64_t> published{0};
  core::Runtime runtime;
  // Gone before the runtime, whose io_context their strands belong to.
  std::vector<std::shared_ptr<channel::ChannelRuntime>> channels;
  for (std::size_t i = 0; i < kChannels; ++i)
    channels.push_back(std::make_shared<channel::ChannelRuntime>(
        runtime.executor(), i, visca_camera(cameras.ports()[i]),
        [&published](std::size_t, channel::ChannelState) { published.fetch_add(1); }, [](std::size_t) {}));
  for (auto _ : state) {
    for (auto& channel : channels) run(runtime, channel::connect_channel_session(channel));
    std::this_thread::sleep_for(std::chrono::seconds(5));  // online, first passes made, stagger passed
    const double cpu_before = cpu_seconds();
    const std::uint64_t published_before = published.load();
    const auto started = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu_before) / wall;
    state.counters["states_published"] = static_cast<double>(published.load() - published_before);
    for (auto& channel : channels) run(runtime, channel::disconnect_channel_session(channel));
  }
}
BENCHMARK(BM_EightChannelsPollingForAMinute)->Iterations(1)->Unit(benchmark::kSecond);

// One pass against a stand-in camera on loopback, timed from its start to its
// end: a full pass (21 inquiries of a generic VISCA camera) or a partial one
// (5).
void BM_PollPass(benchmark::State& state) {
  const bool partial = state.range(0) != 0;
  Camera camera(Camera::Transport::RawUdp);
  answer_every_inquiry(camera);
  core::Runtime runtime(2);
  auto channel = std::make_shared<channel::ChannelRuntime>(runtime.executor(), 0, visca_camera(camera.port()),
                                                           [](std::size_t, channel::ChannelState) {},
                                                           [](std::size_t) {});
  attach_raw_udp_link(runtime, channel, camera.port());
  for (auto _ : state) {
    std::vector<Clock::duration> times;
    for (int i = 0; i < kPasses; ++i) {
      const auto started = Clock::now();
      auto polling = channel::poll_visca_readings(channel, partial);
      if (!run(runtime, channel::on_strand(channel, std::move(polling)))) throw std::runtime_error("camera lost");
      times.push_back(Clock::now() - started);
    }
    report<std::milli>(state, std::move(times));
  }
  run(runtime, channel::disconnect_channel_session(channel));
}
BENCHMARK(BM_PollPass)->ArgName("partial")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
