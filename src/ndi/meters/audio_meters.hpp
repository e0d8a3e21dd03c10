// The strip meters outside the NDI layout: eight audio-only receivers, one per
// camera, and the task that points them at the cameras' sources and publishes
// their levels as "ndi-levels" while the page's frame channel is not ready.
#pragma once
#include "ndi/meters/meter_levels.hpp"
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_timing.hpp"
#include "ndi/source_slot.hpp"

#include <array>
#include <atomic>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>

namespace tavrin::ndi {

// What the meters task and its receivers share.
struct MeterSet {
  std::array<SourceSlot, 8> slots;
  MeterLevels levels;
};

// As set_source_slot.
inline void set_meter_source(SourceSlot& slot, std::optional<NdiSource> source) {
  set_source_slot(slot, std::move(source));
}

// The thread body "ndi-meter-{camera}": follows the camera's slot and
// measures its audio until `stop` is raised.
void run_meter_receiver(const NdiRuntime& runtime, MeterSet& meters, std::size_t camera, const std::atomic<bool>& stop,
                        const NdiEngine& engine, const MeterTiming& timing);

// Starts the eight meter threads and runs the meters' cycle until it is
// aborted; it then stops and joins the threads. Ends at once, silently, when
// the runtime is missing. `blocking` runs the runtime load.
boost::asio::awaitable<void> run_meters_task(std::shared_ptr<NdiEngine> engine, std::shared_ptr<MeterSet> meters,
                                             boost::asio::thread_pool& blocking, MeterTiming timing = {});

}  // namespace tavrin::ndi
