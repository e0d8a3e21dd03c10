// Starting and stopping an OBSBOT camera's own recording to its card: a
// Tail 2 through its HTTP interface, a Tail Air through OSC.
#pragma once
#include "channel/planning/channel_step.hpp"
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// The recordings of the OBSBOT kinds, each run after the stored isRecording
// is written. A Tail 2 without a card is refused with "There is no card in
// this camera." in lastError, and a failed request takes the stored
// isRecording back with the request's text in lastError (neither counts as a
// failed request); the Tail 2's switch publishes. A Tail 2's request goes to
// the camera the channel spoke to at the switch, and its outcome reaches the
// state only while the channel still speaks to that camera (else the log). A
// Tail Air's switch does not publish: its stored isRecording shows with the
// next publication.
StepSequence record_on_tail2_step(bool start);
StepSequence record_on_tail_air_step(bool start);

}  // namespace tavrin::channel
