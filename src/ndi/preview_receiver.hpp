// One preview receiver thread: follows its slot's source, takes in video and
// audio, hands the newest picture to its encoder no faster than the slot
// allows while the page listens, sends the audio levels, and keeps the
// reception figures.
#pragma once
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_lib.hpp"
#include "ndi/ndi_runtime.hpp"
#include "ndi/preview_encoder.hpp"
#include "ndi/receiver_stats.hpp"
#include "ndi/source_slot.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin::ndi {

// Points `receiver` at `source` (none: disconnects it). A source without a
// url is connected by name only; a name or url holding a NUL is passed empty.
void connect_receiver(lib::RecvConnectFn* connect, lib::RecvInstance receiver, const std::optional<NdiSource>& source);

// The bytes a picture of this size occupies, 4 x width + stride x
// (height - 1); none for a picture smaller than 2 x 2, a stride below
// 4 x width, or a size beyond what a preview ever copies.
std::optional<std::uint64_t> handoff_size(std::int32_t width, std::int32_t height, std::int32_t stride);

// What one receiver thread works with. `engine` outlives the thread (it joins
// the set it runs).
struct PreviewReceiver {
  std::uint8_t slot = 0;  // 0..7 thumbnails, 8 the main picture
  EncodeProfile profile;
  std::shared_ptr<const NdiRuntime> runtime;
  std::shared_ptr<SourceSlot> source;
  std::shared_ptr<ReceiverStats> stats;
  std::shared_ptr<const ReceiverSetFlag> flag;
  NdiEngine* engine = nullptr;
};

// The thread body "ndi-recv-{slot}": runs until the set's flag is raised (or
// the runtime refuses to make its receiver), then stops and joins its encoder.
void run_preview_receiver(const PreviewReceiver& receiver);

}  // namespace tavrin::ndi
