// Keeping a Tail 2 channel's isRecording, recordSeconds and card current from
// the camera's status socket and card question.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>

namespace tavrin::camera {

// Runs until aborted or the channel is gone, round after round, with the
// channel's record_status timing: asks the card (a failure leaves the stored
// card), opens ws://<host>/ws/ and reads its messages until it ends, then
// waits. Every message that is a JSON object with a bool "rec" sets
// isRecording and recordSeconds ("rec_time" when a non-negative integer, else
// 0; only recordSeconds while the recording reading is held), tells the
// channel's recording-stopped notifier when a recording ended on its own, and
// publishes the channel state. Status and lastError are never touched.
//
// The channel is held only while its state is stored and published, never
// across a wait on the camera, so that a task still unwinding from its abort
// never keeps the channel alive.
boost::asio::awaitable<void> run_record_status_task(std::string host, std::weak_ptr<channel::ChannelRuntime> channel);

}  // namespace tavrin::camera
