// Channel tests against stand-in cameras: scaled session timings, and waits
// on what the channel publishes.
#pragma once
#include "channel/runtime/channel_runtime.hpp"
#include "support/eventually.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <chrono>
#include <string>
#include <vector>

namespace tavrin::channel::test {

using namespace std::chrono_literals;

// The session figures shortened so that a test sees several rounds, retries
// and time-outs in well under a second each. The limits on a camera's answers
// stay wide enough for a stand-in slowed down by a sanitizer: a test of a
// silent camera shortens the one it waits out.
inline ChannelTiming quick_channel_timing() {
  ChannelTiming timing;
  timing.first_reconnect_delay = 150ms;
  timing.longest_reconnect_delay = 600ms;
  timing.onvif.poll = 40ms;
  timing.hcrop.poll = 40ms;
  timing.hcrop.logout = 150ms;
  timing.hcrop.focus_step = 60ms;
  auto& link = timing.hcrop.link;
  link.connect = 2s;
  link.challenge = 2s;
  link.login_answer = 2s;
  link.session_open = 2s;
  link.retry_pause = 50ms;
  link.bind_pause = 20ms;
  link.query = 400ms;
  link.keepalive = 5s;
  link.telemetry = {.heartbeat = 200ms, .receive = 25ms};
  return timing;
}

// The statuses and details of the published states, in order.
inline std::vector<std::string> status_trail(const std::vector<ChannelState>& states) {
  std::vector<std::string> trail;
  for (const auto& state : states) {
    std::string entry(channel_status_name(state.status));
    if (!state.statusDetail.empty()) entry += " " + state.statusDetail;
    if (trail.empty() || trail.back() != entry) trail.push_back(entry);
  }
  return trail;
}

// Whether the channel has published a state with this status and detail.
inline bool has_published(const ChannelFixture& channel, ChannelStatus status, const std::string& detail = "") {
  for (const auto& state : channel.published())
    if (state.status == status && state.statusDetail == detail) return true;
  return false;
}

}  // namespace tavrin::channel::test
