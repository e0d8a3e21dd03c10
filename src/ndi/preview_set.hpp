// Opening and closing the NDI preview: the set of nine receivers (each with
// its encoder) and the status task that points them at the cameras.
#pragma once
#include "core/page_channel.hpp"
#include "core/result.hpp"
#include "ndi/ndi_engine.hpp"

#include <cstddef>
#include <memory>

namespace tavrin::ndi {

// Selects the camera, loads the runtime, makes sure the finder runs and
// attaches `channel` as the page's frame channel; then, unless a set runs
// already, starts the nine receivers "ndi-recv-0".."ndi-recv-8" and the
// status task. The error is the runtime's text (nothing attached) or the
// system's when a thread cannot be started (the receivers already started are
// stopped and joined). Blocking.
core::Result<void> start_ndi_preview(const std::shared_ptr<NdiEngine>& engine, std::size_t selected,
                                     core::PageChannelId channel);

// Stops the running set, if any, joins its threads, detaches the page's
// channel and wakes the status task. Blocking.
void stop_ndi_preview(NdiEngine& engine);

// Stops the running set, if any, and joins its threads, without a log line.
// Blocking.
void end_ndi_preview(NdiEngine& engine);

}  // namespace tavrin::ndi
