// A DNS-SD browser over multicast DNS on the IPv4 interfaces: asks for the
// instances of one service type, then for each one's port and host addresses,
// and repeats its questions at a falling pace.
#pragma once
#include "net/mdns_timings.hpp"
#include "net/service_browse.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <cstddef>
#include <memory>

namespace tavrin::net {

// The most instances followed at once; further ones are ignored until some go.
inline constexpr std::size_t kMaxMdnsInstances = 256;
// The most addresses kept for one host.
inline constexpr std::size_t kMaxMdnsHostAddresses = 16;

// A browser whose browse runs on `executor`. Every instance is reported found,
// then resolved once its port and at least one address are known (again when
// they change), and removed when its announcement is withdrawn (a time to
// live of 0). Full names are the instance label, a dot and the service type
// as asked. The events end when the socket fails.
core::Result<std::unique_ptr<ServiceBrowser>> make_mdns_browser(boost::asio::any_io_executor executor,
                                                               MdnsTimings timings = {});

}  // namespace tavrin::net
