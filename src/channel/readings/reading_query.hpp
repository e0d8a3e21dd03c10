// Asking a channel's camera for one reading and applying the answer, with the
// exchange statistics of the diagnostics.
#pragma once
#include "channel/runtime/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tavrin::channel {

// The data bytes of a reply as lastReplyHex shows them: two upper-case hex
// digits each, joined by single blanks ("0A 0B"); none give "".
std::string format_reply_hex(std::span<const std::uint8_t> data);

// Asks the camera for the reading (holding only the link's own lock) and
// applies its answer; `force` stores the value even while the reading is held.
// An answer counts in the diagnostics; a syntax error marks the reading
// unsupported and nothing else; any other failure counts in requestsFailed and
// becomes lastError. A missed answer is a strike against the reading, a
// further one only when the camera answered another inquiry since; the third
// strike marks it unsupported. Does nothing without a VISCA link; does not
// publish.
boost::asio::awaitable<void> query_camera_reading(std::shared_ptr<ChannelRuntime> runtime, ReadingKind reading,
                                                  bool force);

// Takes the readings that missed answers made unsupported off the list (those
// the camera called unknown stay) and clears the strikes: a new session asks
// for them again. Does not publish.
boost::asio::awaitable<void> forget_no_reply_marks(std::shared_ptr<ChannelRuntime> runtime);

}  // namespace tavrin::channel
