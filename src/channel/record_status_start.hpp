// Where a Tail 2 channel's record-status task starts once its session is online.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace tavrin::channel {

// The name of the record-status task in the channel's session group.
inline constexpr std::string_view kRecordStatusTaskName = "record status";

// Starts the record-status task of the camera feature services for the camera
// at `host` (trimmed), which keeps isRecording, recordSeconds and card, as a
// member of the channel's session group for the session's end or a
// disconnect to abort and wait for; a task already there is aborted and
// waited for.
boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime> runtime, std::string host);

}  // namespace tavrin::channel
