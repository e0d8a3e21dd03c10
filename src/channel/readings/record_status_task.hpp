// Keeping a Tail 2 channel's isRecording, recordSeconds and card current from
// the camera's status socket and card question, once its session is online.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace tavrin::channel {

// The name of the record-status task in the channel's session group.
inline constexpr std::string_view kRecordStatusTaskName = "record status";

// Starts the record-status task for the camera at `host` (trimmed) as a
// member of the channel's session group, for the session's end or a
// disconnect to abort and wait for; a task already there is aborted and
// waited for.
boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime> runtime, std::string host);

// The task: runs until aborted or the channel is gone, round after round,
// with the channel's record_status timing: asks the card (a failure leaves the
// stored card), opens ws://<host>/ws/ and reads its messages until it ends,
// then waits. Every message that is a JSON object with a bool "rec" sets
// isRecording and recordSeconds ("rec_time" when a non-negative integer, else
// 0; only recordSeconds while the recording reading is held), tells the
// channel's recording-stopped notifier when a recording ended on its own, and
// publishes the channel state. Status and lastError are never touched.
//
// The channel is held only while its state is stored and published, never
// across a wait on the camera, so that a task still unwinding from its abort
// never keeps the channel alive.
boost::asio::awaitable<void> run_record_status_task(std::string host, std::weak_ptr<ChannelRuntime> channel);

}  // namespace tavrin::channel
