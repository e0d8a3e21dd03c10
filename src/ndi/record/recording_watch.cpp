/*
 * Keeps a recording run going and ends it. run_recording_watch loops as a coroutine until the stop
 * flag is set. Each cycle it hands every session its camera's resolved source; every tenth cycle
 * it checks the folders, and every other cycle it emits the status, then it sleeps one watch
 * cycle. stop_all_recordings takes the run out of the recorder, sets its stop flag, joins the
 * session threads and then reports.
 */
#include "ndi/record/recording_watch.hpp"

#include "core/timeout.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/ndi_recorder.hpp"
#include "ndi/record/recording_status.hpp"
#include "ndi/source_resolution.hpp"

namespace tavrin::ndi {

bool switch_folder_if_nearly_full(const NdiRecorder& recorder, RecordingRun& run) {
  if (!run.folder_b) return false;
  const auto free_a = recorder.free_space(run.folder_a);
  const auto free_b = recorder.free_space(*run.folder_b);
  if (!free_a || !free_b) return false;
  const std::uint8_t active = run.active_folder.load();
  const std::uint64_t active_free = active == 0 ? *free_a : *free_b;
  const std::uint64_t other_free = active == 0 ? *free_b : *free_a;
  // The run switches only from a nearly full folder to one that is not: A active with 1.5 GB free
  // and B with 40 GB moves to B, while both under 2 GB stays put.
  if (active_free >= kNearlyFullBytes || other_free < kNearlyFullBytes) return false;
  write_run_log(run, std::string("record: folder ") + (active == 0 ? "A" : "B") + " is nearly full, continuing in folder " +
                         (active == 0 ? "B" : "A"));
  run.active_folder = active == 0 ? 1 : 0;
  run.folder_generation.fetch_add(1);
  return true;
}

boost::asio::awaitable<void> run_recording_watch(RecordingSessions sessions, std::shared_ptr<NdiRecorder> recorder,
                                                 std::shared_ptr<const std::atomic<bool>> stop,
                                                 std::shared_ptr<RecordingRun> run) {
  for (std::uint32_t cycle = 0; !stop->load(); ++cycle) {
    auto resolving = resolve_channel_sources(recorder->engine());
    const auto sources = co_await std::move(resolving);
    for (std::size_t i = 0; i < sessions.size(); ++i)
      if (sessions[i]) set_source_slot(sessions[i]->source_slot, sources[i]);
    // Cycle 0 passes both tests, so the very first pass checks the folders and emits the status.
    if (cycle % 10 == 0) switch_folder_if_nearly_full(*recorder, *run);
    if (cycle % 2 == 0) emit_recording_status(recorder->shell(), build_recording_status(*recorder));
    co_await core::sleep_for(recorder->timing().watch_cycle);
  }
}

void stop_all_recordings(NdiRecorder& recorder) {
  // The run lock is held only for this expression, so the joins below run without it, and a second
  // caller finds no run and returns.
  auto taken = std::exchange(recorder.lock_run().slot, std::nullopt);
  if (!taken) return;
  const NdiLog& log = recorder.engine().log();
  log.append("record: stopping");
  taken->stop->store(true);
  for (auto& thread : taken->threads) thread.join();
  log.append("record: stopped, every recorder program has finished its file");
  emit_recording_status(recorder.shell(), build_recording_status(recorder));
  recorder.notify_desk_change();
}

}  // namespace tavrin::ndi
