// Asking an OBSBOT Tail 2 about its card.
#pragma once
#include "camera/card.hpp"
#include "core/result.hpp"
#include "net/http_client.hpp"

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <string>

namespace tavrin::camera {

// How long the card question may take, answer included.
inline constexpr net::Duration kCardQueryTimeout = std::chrono::seconds(4);

// GETs http://<host>/camera/sdk/setting_info and reads its "sdcard": present
// when its "status" and "total" are both integers above 0, secondsLeft its
// "avail_time" (low 32 bits) when that is a non-negative integer, else 0.
// Fails with "The camera did not answer (<error>).", "The camera refused the
// question (HTTP <status>)." or, for a body that is not JSON, the JSON
// reader's text.
boost::asio::awaitable<core::Result<CardStatus>> query_card_status(const net::HttpClient& client, std::string host,
                                                                   net::Duration timeout = kCardQueryTimeout);

}  // namespace tavrin::camera
