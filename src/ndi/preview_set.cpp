/*
 * Opens and closes the set of nine preview receiver threads on the engine. start_ndi_preview first
 * does the selection, runtime, finder and channel work outside the set lock. Then, under
 * set_mutex_, it starts one thread per slot sharing one stop flag, stores them as running_, and
 * spawns the status task with the slots' sources and stats. raise_running_set takes the set out
 * under the lock and raises its flag outside it. end and stop then wake the status task and clear
 * the thread list. Stop also logs and detaches the page channel before joining.
 */
#include "ndi/preview_set.hpp"

#include "ndi/ndi_log.hpp"
#include "ndi/ndi_status.hpp"
#include "ndi/preview_receiver.hpp"

#include <array>
#include <string>

namespace tavrin::ndi {

core::Result<void> start_ndi_preview(const std::shared_ptr<NdiEngine>& engine_ptr, std::size_t selected,
                                     core::PageChannelId channel) {
  NdiEngine& engine = *engine_ptr;
  set_ndi_selection(engine, selected);
  auto runtime = load_ndi_runtime(engine);
  if (!runtime) {
    engine.log().append("start: " + runtime.error());
    return core::fail(runtime.error());
  }
  (void)ensure_finder_and_list_sources(engine);
  // Attached before the running check, so a second start still attaches its channel to the set
  // already running.
  engine.page_link()->attach(channel);

  std::lock_guard lock(engine.set_mutex_);
  if (engine.running_) {
    engine.log().append("start: already running, new channel attached");
    return {};
  }
  engine.log().append("start: opening nine receivers");
  // One flag is shared by all nine receivers and the status task; raising it stops them all.
  auto flag = std::make_shared<ReceiverSetFlag>(false);
  std::array<StatusSlot, 9> slots;
  NdiEngine::PreviewSet set{flag, {}};
  for (std::uint8_t slot = 0; slot < 9; ++slot) {
    slots[slot] = {std::make_shared<SourceSlot>(), std::make_shared<ReceiverStats>()};
    // Slot 8 gets the main-picture profile from the engine's peaking; slots 0..7 get thumbnail
    // profiles from their slot and the grid.
    PreviewReceiver receiver{.slot = slot,
                             .profile = slot == 8 ? main_picture_profile(engine.peaking())
                                                  : thumbnail_profile(slot, engine.grid()),
                             .runtime = *runtime,
                             .source = slots[slot].source,
                             .stats = slots[slot].stats,
                             .flag = flag,
                             .engine = &engine};
    auto thread = engine.start_thread()("ndi-recv-" + std::to_string(slot),
                                        [receiver = std::move(receiver)] { run_preview_receiver(receiver); });
    if (!thread) {
      // The receivers already started belong to no set: end them here.
      flag->store(true);
      // Clearing joins the threads started so far, which see the raised flag; running_ is left
      // unset, so a later start can try again.
      set.receivers.clear();
      return core::fail(thread.error());
    }
    set.receivers.push_back(std::move(*thread));
  }
  engine.running_ = std::move(set);
  // engine.mutex_ is taken while set_mutex_ is still held, so code taking both must keep this
  // order.
  std::lock_guard tasks_lock(engine.mutex_);
  if (engine.tasks_) engine.tasks_->spawn(engine.executor_, run_ndi_status_task(engine_ptr, flag, std::move(slots)));
  return {};
}

namespace {

// The running set with its flag raised; none when no set runs.
std::optional<NdiEngine::PreviewSet> raise_running_set(std::mutex& set_mutex,
                                                       std::optional<NdiEngine::PreviewSet>& running) {
  std::optional<NdiEngine::PreviewSet> set;
  {
    std::lock_guard lock(set_mutex);
    // The swap leaves running_ empty before the lock is released, so a start arriving now opens a
    // new set instead of finding the old one.
    set.swap(running);
  }
  // The flag is raised outside the lock so no thread waits on set_mutex_ while receivers wind
  // down.
  if (set) set->flag->store(true);
  return set;
}

}  // namespace

void end_ndi_preview(NdiEngine& engine) {
  auto set = raise_running_set(engine.set_mutex_, engine.running_);
  wake_ndi_status(engine);
  // Joins; each receiver joins its encoder.
  if (set) set->receivers.clear();
}

void stop_ndi_preview(NdiEngine& engine) {
  engine.log().append("stop");
  auto set = raise_running_set(engine.set_mutex_, engine.running_);
  // The channel is detached before the receivers are joined, which can take up to a capture wait
  // plus the encoder's wait.
  engine.page_link()->detach();
  wake_ndi_status(engine);
  if (set) set->receivers.clear();
}

}  // namespace tavrin::ndi
