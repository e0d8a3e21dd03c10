// The operations every writer of a channel's cached state shares: snapshots,
// publication, command outcomes, unsupported and held readings, and reading
// replies. None of them publishes unless it says so.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::channel {

// Takes a snapshot, stores it as the published state and hands it with the
// channel's index to the emitter. On the strand.
void publish_channel_state(ChannelRuntime& runtime);

// Records one camera command's outcome: success clears lastError; an error
// counts in requestsFailed and becomes lastError.
void record_command_result(ChannelRuntime& runtime, std::optional<std::string> error);

// Adds the reading's name to the unsupported list unless it is there already.
void mark_reading_unsupported(ChannelRuntime& runtime, ReadingKind kind);

// Whether poll answers leave the reading alone: it is suppressed, or its
// hold-off deadline lies after `now`.
bool is_reading_suppressed(const ReadingControl& control, ReadingKind kind,
                           std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Whether the channel speaks to the Tail 2 at `host` (a trimmed host).
bool speaks_to_tail2(const ChannelRuntime& runtime, std::string_view host);

// Whether camera answers leave the reading alone now: it is suppressed or
// held (above), or, for the recording reading, a recording switch made for the
// channel's camera still waits for its request to start.
bool is_reading_held(const ChannelRuntime& runtime, ReadingKind kind);

// Applies one VISCA reading reply (its value bytes) to the state; `force`
// stores the value even while the reading is held. Calls the recording-stopped
// notifier when the camera reports that it stopped recording.
void describe_camera_reading(ChannelRuntime& runtime, ReadingKind kind, const std::vector<std::uint8_t>& data,
                             bool force);

}  // namespace tavrin::channel
