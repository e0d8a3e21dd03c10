// Starting and stopping a camera's own recording to its card: a Tail 2 through
// its HTTP interface, a Tail Air through OSC, other VISCA cameras through the
// VISCA record command.
#pragma once
#include "channel/channel_runtime.hpp"

#include <boost/asio/awaitable.hpp>

#include <memory>

namespace tavrin::channel {

// The channel's VISCA link, which for the OBSBOT kinds also carries the OSC
// link; none without one. The caller holds no lock.
boost::asio::awaitable<std::shared_ptr<transport::ViscaLink>> current_osc_link(std::shared_ptr<ChannelRuntime> runtime);

// Never fails towards its caller. AW, Kato Vision and ONVIF channels are left
// alone; a Tail 2 without a card is refused with "There is no card in this
// camera." in lastError, and a failed request takes the stored isRecording
// back with the request's text in lastError (neither counts as a failed
// request). A Tail Air's switch does not publish: its stored isRecording shows
// with the next publication.
boost::asio::awaitable<void> apply_recording(std::shared_ptr<ChannelRuntime> runtime, bool start);

}  // namespace tavrin::channel
