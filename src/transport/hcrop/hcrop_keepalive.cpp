/*
 * Waits one keepalive interval, then sends "$KpAlive:?" through the session, over and over, and
 * ends at the first send that fails.
 */
#include "core/timeout.hpp"
#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::transport {

boost::asio::awaitable<void> hcrop_keepalive_task(std::shared_ptr<HcropSession> session) {
  for (;;) {
    co_await core::sleep_for(session->timing.keepalive);
    std::string keepalive = "$KpAlive:?";
    auto sent = co_await hcrop_send_camctl(session, std::move(keepalive));
    if (!sent) co_return;
  }
}

}  // namespace tavrin::transport
