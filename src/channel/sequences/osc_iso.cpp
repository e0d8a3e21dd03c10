/*
 * Sends the ISO to an OBSBOT camera over OSC after a delay. requested_iso is read only once the
 * delay ends, so a run of requests sends the latest value. The value is clamped to 100..6400, and
 * nothing is sent without an OSC link.
 */
#include "channel/sequences/osc_iso.hpp"

#include "core/timeout.hpp"
#include "transport/osc/osc.hpp"
#include "transport/visca/visca_link.hpp"

#include <algorithm>
#include <string>

namespace tavrin::channel {

boost::asio::awaitable<void> osc_follow_up_task(std::shared_ptr<ChannelRuntime> runtime,
                                                std::shared_ptr<transport::ViscaLink> link) {
  co_await core::sleep_for(runtime->timing.sequences.osc_iso_delay);
  const std::uint32_t iso = std::clamp<std::uint32_t>(runtime->requested_iso, 100, 6400);
  if (!link->has_osc_link()) co_return;
  const transport::OscMessage message{
      std::string(transport::kOscWebCamGeneralPrefix) + std::string(transport::kOscSetIso),
      {static_cast<std::int32_t>(iso)}};
  link->send_osc(message);
}

}  // namespace tavrin::channel
