// The steps of hcrop_disconnect, for a caller that already holds the
// session's lifecycle lock (the open, which starts and may end with them).
#pragma once
#include <boost/asio/awaitable.hpp>

#include <memory>

#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::transport {

// Logs out when connected, stops the session's tasks and drops the connection.
boost::asio::awaitable<void> hcrop_close(std::shared_ptr<HcropSession> session);

}  // namespace tavrin::transport
