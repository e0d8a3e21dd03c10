#include "ndi/record/recording_settings.hpp"

#include "ndi/ndi_recorder.hpp"
#include "support/recording_shell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace tavrin::ndi {
namespace {

// Records every event, and holds the first "rec-config" until released.
class HoldingShell : public test::RecordingShell {
 public:
  bool emit_text(std::string_view event, std::string_view payload_json) override {
    if (event == "rec-config" && !held_.exchange(true)) {
      holding_.set_value();
      released_.wait();
    }
    return RecordingShell::emit_text(event, payload_json);
  }

  std::promise<void> holding_;
  std::shared_future<void> released_;

 private:
  std::atomic<bool> held_ = false;
};

TEST(RecordingSettings, OfTwoChangesAtOnceTheStoredSettingsArePublishedLast) {
  auto shell = std::make_shared<HoldingShell>();
  std::promise<void> release;
  shell->released_ = release.get_future().share();
  auto engine = std::make_shared<NdiEngine>(shell, std::chrono::steady_clock::now());
  NdiRecorder recorder(shell, std::nullopt, engine, [] {}, RecordingConfig{});

  // The first change has stored its settings and is held publishing them;
  // the second changes other settings and is done meanwhile.
  RecordingConfig first;
  first.frameRate = 50;
  auto changing = std::async(std::launch::async, [&] { return set_recording_config(recorder, first); });
  shell->holding_.get_future().wait();
  ASSERT_TRUE(set_recording_armed(recorder, 3, true));
  release.set_value();
  ASSERT_TRUE(changing.get());

  const RecordingConfig stored = recorder.snapshot_settings();
  EXPECT_EQ(stored.frameRate, 50u);
  EXPECT_TRUE(stored.armed[3]);
  EXPECT_EQ(shell->events_named("rec-config").back().text, serialize_recording_config(stored));
  EXPECT_EQ(shell->events_named("rec-status").back().payload["channels"][3]["armed"], true);
}

}  // namespace
}  // namespace tavrin::ndi
