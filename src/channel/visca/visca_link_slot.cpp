/*
 * Returns a copy of the runtime's VISCA link pointer, empty when none is set.
 */
#include "channel/visca/visca_link_slot.hpp"

namespace tavrin::channel {

boost::asio::awaitable<std::shared_ptr<transport::ViscaLink>> take_visca_link(std::shared_ptr<ChannelRuntime> runtime) {
  co_return runtime->visca_link;
}

}  // namespace tavrin::channel
