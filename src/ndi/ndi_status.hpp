// The status task of a running preview: keeps the nine receivers pointed at
// the cameras the layout and selection call for, and reports what they
// receive as "ndi-status".
#pragma once
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_timing.hpp"
#include "ndi/receiver_stats.hpp"
#include "ndi/source_slot.hpp"

#include <array>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin::ndi {

// One receiver's source and figures, as the status task sees them.
struct StatusSlot {
  std::shared_ptr<SourceSlot> source;
  std::shared_ptr<ReceiverStats> stats;
};

// One entry of "ndi-status".
struct StreamStatus {
  std::string source;
  bool connected = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t shown = 0;
  std::uint32_t encodeUs = 0;
  std::uint32_t sendUs = 0;
  bool operator==(const StreamStatus&) const = default;
};

// The sources the nine slots get: cameras' sources (camera 1 first) by the
// layout (0 big picture, 1 cameras 1-4, 2 cameras 5-8) and the selected
// camera; `covered` is the thumbnail slot the big picture stands in for (8:
// none).
struct SlotPlan {
  std::array<std::optional<NdiSource>, 9> sources;
  std::uint8_t covered = 8;
};
SlotPlan plan_slots(const std::array<std::optional<NdiSource>, 8>& cameras, std::uint8_t selected, std::uint8_t layout);

// Runs passes until `flag` is raised: every `timing.pass` or on a wake-up.
boost::asio::awaitable<void> run_ndi_status_task(std::shared_ptr<NdiEngine> engine,
                                                 std::shared_ptr<const ReceiverSetFlag> flag,
                                                 std::array<StatusSlot, 9> slots);

}  // namespace tavrin::ndi
