#include "midi/midi_input_state.hpp"
#include "midi/midi_status.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tavrin::midi {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<MidiInputState> make_state() {
  return std::make_shared<MidiInputState>([](MidiMessage) {}, [](std::int32_t, desk::MidiBinding) {},
                                          [](MidiStatus) {});
}

int threads_named(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  return count;
}

TEST(MidiStatusJson, NullsWhileNotLearningAndBeforeTheFirstMessage) {
  EXPECT_EQ(midi_status_json({}), R"({"sources":[],"learningFor":null,"lastReceived":null})");
}

TEST(MidiStatusJson, CatalogueSlotIsNegative) {
  EXPECT_EQ(midi_status_json({{"A", "b"}, -5, "NOTE 60 \u00B7 CH 1"}),
            "{\"sources\":[\"A\",\"b\"],\"learningFor\":-5,\"lastReceived\":\"NOTE 60 \u00B7 CH 1\"}");
}

TEST(DescribeMidiMessage, CountsChannelsFromOne) {
  EXPECT_EQ(describe_midi_message(0, 0, 60), "NOTE 60 \u00B7 CH 1");
  EXPECT_EQ(describe_midi_message(1, 15, 74), "CC 74 \u00B7 CH 16");
}

TEST(BuildMidiStatus, SortsPortNamesByBytes) {
  auto state = make_state();
  state->ports = {{"k1", "nanoKONTROL"}, {"k2", "X-Touch"}, {"k3", "Launch"}, {"k4", "X-Touch"}};
  state->learning = 3;
  state->last_received = MidiInputState::LastReceived{1, 15, 74};
  const MidiStatus status = midi_status_snapshot(*state);
  EXPECT_EQ(status.sources, (std::vector<std::string>{"Launch", "X-Touch", "X-Touch", "nanoKONTROL"}));
  EXPECT_EQ(status.learningFor, 3);
  EXPECT_EQ(status.lastReceived, "CC 74 \u00B7 CH 16");
}

TEST(StartMidiInput, StartsOneWatcherWhoseWholeNameTheSystemKeeps) {
  ASSERT_LE(std::strlen(kMidiWatcherThreadName), 15u);
  const int before = threads_named(kMidiWatcherThreadName);
  auto state = make_state();
  start_midi_input(state);
  start_midi_input(state);
  EXPECT_TRUE(state->started);
  // The thread names itself as it starts.
  auto limit = std::chrono::steady_clock::now() + 10s;
  while (threads_named(kMidiWatcherThreadName) == before && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(threads_named(kMidiWatcherThreadName), before + 1);

  state.reset();
  limit = std::chrono::steady_clock::now() + 10s;
  while (threads_named(kMidiWatcherThreadName) > before && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(threads_named(kMidiWatcherThreadName), before) << "the watcher ends once the state is gone";
}

TEST(RunMidiWatcher, EndsWhenTheStateIsGone) {
  std::weak_ptr<MidiInputState> weak;
  {
    auto state = make_state();
    weak = state;
  }
  std::thread watcher([weak] { run_midi_watcher(weak, 1ms); });
  watcher.join();
  SUCCEED();
}

}  // namespace
}  // namespace tavrin::midi
