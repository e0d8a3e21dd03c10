// The encoder thread of one preview receiver: takes the newest handed-off
// picture, sends its message to the page, cuts the covered thumbnail from the
// main picture, and publishes its rates once a second.
#pragma once
#include "ndi/frame_handoff.hpp"
#include "ndi/preview_encoder.hpp"
#include "ndi/receiver_stats.hpp"

#include <chrono>

namespace tavrin::ndi {

class NdiEngine;

struct EncoderTiming {
  std::chrono::milliseconds wait{250};         // the longest wait for a picture
  std::chrono::milliseconds cut_interval{25};  // between two thumbnails cut from the main picture
};

// Runs until the receiver marks `handoff` stopped. `engine` gives the page
// link and the covered slot; `name` names the band workers.
void run_preview_encoder(const std::string& name, const EncodeProfile& profile, FrameHandoff& handoff,
                         ReceiverStats& stats, NdiEngine& engine, EncoderTiming timing = {});

}  // namespace tavrin::ndi
