/*
 * A per-camera loop polls its recorder instances on every cycle. It follows source changes, drains
 * each instance's message queue, promotes a new instance once it reports writing, drops quitting
 * instances that exited or overran the quit limit, and starts again or rolls over when needed.
 * Instances move from next_ to current_ and then to closing_. Only the thread running
 * run_recording_session touches them, so the loop holds no lock of its own. A roll-over is chosen
 * by comparing the key the current file was started for with a fresh one. At the stop, wind_down
 * takes the place of cycle and reaps everything.
 */
#include "ndi/record/recording_session.hpp"

#include "platform/child_process.hpp"

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace tavrin::ndi {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Instance = std::unique_ptr<RecorderProcess>;

// What the current file was started for; a change rolls over to a new file.
struct RecordingKey {
  // Index of the split period since the run's start; stays 0 when splitting is off.
  std::uint64_t split_period = 0;
  std::uint64_t folder_generation = 0;
  std::string source_name;
  bool operator==(const RecordingKey&) const = default;
};

class SessionLoop {
 public:
  SessionLoop(const fs::path& program, RecorderSession& session, RecordingRun& run, const RecordingTiming& timing)
      : program_(program), session_(session), run_(run), timing_(timing), camera_(session.index + 1) {}

  // Messages are drained before promote, so a RecordStarted seen in this cycle promotes at once;
  // the start comes last and sees any slot emptied by the reaps above it.
  void cycle() {
    follow_source();
    take_messages();
    promote();
    sweep_closing();
    reap_own_end(current_);
    reap_own_end(next_);
    start_or_roll_over();
  }

  // Quits the current and next instances, waits for every instance up to the
  // quit limit, ends the rest and reaps them all.
  void wind_down() {
    // Only current and next are told to quit here; every instance in closing_ was already told to
    // in promote.
    for (Instance* instance : {&current_, &next_})
      if (*instance) send_recorder_quit(**instance);
    std::vector<Instance> all;
    for (Instance* instance : {&current_, &next_})
      if (*instance) all.push_back(std::move(*instance));
    for (auto& instance : closing_) all.push_back(std::move(instance));
    closing_.clear();
    const auto deadline = Clock::now() + timing_.quit_limit;
    auto exited = [](const Instance& instance) { return instance->child.poll_exit().has_value(); };
    // All instances are polled together, so the whole wait is one quit_limit rather than one per
    // instance.
    while (!std::all_of(all.begin(), all.end(), exited) && Clock::now() < deadline)
      std::this_thread::sleep_for(timing_.wind_down_poll);
    for (auto& instance : all) {
      if (exited(instance)) continue;
      log_did_not_finish();
      instance->child.terminate();
    }
    log("recorder finished");
    for (auto& instance : all) wait_for_recorder_exit(*instance);
  }

 private:
  void log(const std::string& text) const { write_run_log(run_, "record " + std::to_string(camera_) + ": " + text); }

  void log_did_not_finish() const {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing_.quit_limit).count();
    log("a recorder did not finish in " + std::to_string(seconds) + " s, ended it");
  }

  void follow_source() {
    // The slot is copied only when its generation differs from the last one seen.
    if (session_.source_slot.generation() == seen_generation_) return;
    auto slot = session_.source_slot.copy();
    source_ = std::move(slot.source);
    seen_generation_ = slot.generation;
    log(source_ ? "source is " + source_->name : std::string("no source"));
    session_.stats.set_source(source_ ? source_->name : std::string());
    if (!source_) session_.stats.last_frame = 0;
  }

  void take_messages() {
    if (current_) drain(*current_);
    if (next_) drain(*next_);
    for (auto& instance : closing_) drain(*instance);
  }

  void drain(RecorderProcess& instance) {
    while (auto message = instance.messages->try_pop()) {
      if (std::holds_alternative<RecordStarted>(*message)) instance.writing = true;
      // After a quit request, only RecordStopped still reaches the session; other lines from a
      // quitting instance are dropped.
      if (instance.quit_time && !std::holds_alternative<RecordStopped>(*message)) continue;
      handle_recorder_message(session_, run_, instance, *message);
    }
  }

  void promote() {
    // next_ replaces current_ only after it reports RecordStarted, so the old file keeps recording
    // until the new one writes.
    if (!next_ || !next_->writing) return;
    if (current_) {
      send_recorder_quit(*current_);
      closing_.push_back(std::move(current_));
    }
    current_ = std::move(next_);
  }

  void sweep_closing() {
    const auto now = Clock::now();
    std::erase_if(closing_, [&](Instance& instance) {
      const bool exited = instance->child.poll_exit().has_value();
      // An instance that has exited may still have its last lines (the
      // finish report) on their way through the reader: take them first.
      if (exited && instance->messages->closed()) {
        drain(*instance);
        return true;  // reaped by its destructor
      }
      // Every instance here was passed to send_recorder_quit before it entered closing_. With the
      // default 10000 ms limit, one still running 10.1 s after its quit is dropped, and its
      // destructor reaps it.
      if (now - *instance->quit_time <= timing_.quit_limit) return false;
      if (!exited) log_did_not_finish();
      return true;
    });
  }

  void reap_own_end(Instance& instance) {
    if (!instance) return;
    const auto exit = instance->child.poll_exit();
    if (!exit) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timing_.restart_after).count();
    log("the recorder for " + instance->file.string() + " ended on its own (" + platform::describe_child_exit(*exit) +
        ") — camera lost? starting again in " + std::to_string(seconds) + " s");
    // reset runs the destructor, which reaps the exited child.
    instance.reset();
    // With the default 2000 ms, start_or_roll_over waits two seconds before starting again.
    next_start_ = Clock::now() + timing_.restart_after;
  }

  RecordingKey key_now() const {
    std::uint64_t period = 0;
    if (run_.split_minutes != 0) {
      const auto elapsed = Clock::now() - run_.start;
      // Duration divided by duration gives a whole count. Example: with split_minutes 15 and the
      // default 60000 ms minute, 31 minutes elapsed gives period 2.
      period = static_cast<std::uint64_t>(elapsed / (timing_.split_minute * run_.split_minutes));
    }
    // Called only after start_or_roll_over has checked that source_ is set.
    return {period, run_.folder_generation.load(), source_->name};
  }

  void start_or_roll_over() {
    if (!source_ || Clock::now() < next_start_) return;
    const RecordingKey key = key_now();
    const bool first = !current_ && !next_;
    // Once running, a new instance starts only while no next_ is pending and the key has changed.
    if (!first && (next_ || key == key_)) return;
    // Asks for the part after the last one used; start_recorder_process may move on to a later
    // free part.
    auto started = start_recorder_process(program_, session_, run_, *source_, part_ + 1);
    if (!started) {
      // A failed start still uses up its part number, so the retry asks for the next one.
      ++part_;
      log(started.error());
      // Only a failed first start sets the session error; a failed roll-over leaves the current
      // file recording and is only logged.
      if (first) session_.set_error(started.error());
      next_start_ = Clock::now() + timing_.retry_after;
      return;
    }
    // Keeps the part actually chosen, for example 4 when 3 was asked for but part 3's file exists.
    part_ = (*started)->part;
    key_ = key;
    (first ? current_ : next_) = std::move(*started);
  }

  const fs::path& program_;
  RecorderSession& session_;
  RecordingRun& run_;
  const RecordingTiming& timing_;
  const std::size_t camera_;
  Instance current_;
  Instance next_;
  std::vector<Instance> closing_;  // told to quit, in that order
  std::optional<NdiSource> source_;
  std::uint64_t seen_generation_ = 0;
  std::uint32_t part_ = 0;
  // Starts at construction time, so the first cycle may start an instance straight away.
  Clock::time_point next_start_ = Clock::now();
  RecordingKey key_;
};

}  // namespace

void run_recording_session(const fs::path& program, std::shared_ptr<RecorderSession> session,
                           std::shared_ptr<RecordingRun> run, std::shared_ptr<const std::atomic<bool>> stop,
                           RecordingTiming timing) {
  SessionLoop loop(program, *session, *run, timing);
  // stop is checked only between cycles, so a stop takes up to one cycle (100 ms by default)
  // before wind_down begins its own wait.
  while (!stop->load()) {
    loop.cycle();
    std::this_thread::sleep_for(timing.cycle);
  }
  loop.wind_down();
}

}  // namespace tavrin::ndi
