// Asking a camera several things at the same time.
#pragma once
#include "core/result.hpp"

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <vector>

namespace tavrin::camera {

using JsonRequest = boost::asio::awaitable<core::Result<nlohmann::json>>;

// Runs the requests together and gives their replies in the requests' order.
// The first failure to come is the outcome and ends the others. Every request
// has ended when this returns, so a request may refer to what its caller
// holds. A request that ended by an exception leaves its reply null.
boost::asio::awaitable<core::Result<std::vector<nlohmann::json>>> replies_together(
    std::vector<JsonRequest> requests);

}  // namespace tavrin::camera
