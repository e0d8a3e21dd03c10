#include "channel/record_status_start.hpp"

namespace tavrin::channel {

boost::asio::awaitable<void> start_record_status_task(std::shared_ptr<ChannelRuntime>, std::string) { co_return; }

}  // namespace tavrin::channel
