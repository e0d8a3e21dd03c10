/*
 * Gives a VISCA link its own OSC link and sends OSC messages on it, one sender at a time under a
 * mutex.
 */
#include "transport/osc/osc_link.hpp"
#include "transport/visca/visca_link.hpp"

namespace tavrin::transport {

void ViscaLink::attach_osc_link(OscLink osc) { osc_ = std::make_unique<OscLink>(std::move(osc)); }

bool ViscaLink::send_osc(const OscMessage& message) {
  if (!osc_) return false;
  std::lock_guard lock(osc_mutex_);
  return send_osc_message(*osc_, message);
}

}  // namespace tavrin::transport
