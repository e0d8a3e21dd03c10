// Keeping poll answers from undoing a change in progress, and reading a
// changed value back from the camera once the change has settled.
//
// A reading goes from free to suppressed when a command changes it, with its
// read-back pending (or, during a gesture, deferred until the gesture ends);
// after the read-back it is held until a deadline, then free again.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin::channel {

// Whether the camera has said it does not know the reading.
boost::asio::awaitable<bool> is_reading_unsupported(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading);

// The reading step of a command send: the reading is suppressed and read back
// after the timing's delay; during a gesture it is deferred instead, its
// pending read-back cancelled, and the gesture's time-out restarted. A reading
// the camera does not support is left alone.
boost::asio::awaitable<void> suppress_reading_for_send(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading);

// Suppresses the reading and reads it back after `delay`, in place of any
// read-back of it still pending: the camera's value replaces the cached one,
// the reading is held for a moment, and the state is published.
boost::asio::awaitable<void> schedule_requery(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                              std::chrono::steady_clock::duration delay);

// The name of the reading's read-back in the channel's session group.
std::string requery_task_name(ReadingKind reading);

// Ends the reading's suppression and holds it until `duration` from now
// instead, replacing any older deadline.
boost::asio::awaitable<void> hold_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                          std::chrono::steady_clock::duration duration);

}  // namespace tavrin::channel
