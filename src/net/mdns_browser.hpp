// A DNS-SD browser over multicast DNS on the IPv4 interfaces: asks for the
// instances of one service type, then for each one's port and host addresses,
// repeats its questions at a falling pace, asks again before what it heard
// expires, and follows the interfaces as they come and go.
#pragma once
#include "net/mdns_timings.hpp"
#include "net/service_browse.hpp"

#include <boost/asio/any_io_executor.hpp>

#include <memory>

namespace tavrin::net {

// A browser whose browse runs on `executor`. Every instance is reported found,
// then resolved once its port and at least one address are known (again when
// they change, and without addresses when they have all expired), and removed
// when its announcement is withdrawn (a time to live of 0) or expires. Full
// names are the instance label, a dot and the service type as asked. A browse
// fails when no interface takes multicast; one that started joins interfaces
// that come up later. The events end when the socket fails.
core::Result<std::unique_ptr<ServiceBrowser>> make_mdns_browser(boost::asio::any_io_executor executor,
                                                               MdnsTimings timings = {});

}  // namespace tavrin::net
