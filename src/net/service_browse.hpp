// What a DNS-SD service browser reports, and the browser as its users see it.
#pragma once
#include "core/result.hpp"
#include "core/unbounded_queue.hpp"

#include <boost/asio/ip/address.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tavrin::net {

struct BrowseStarted {
  bool operator==(const BrowseStarted&) const = default;
};
// An instance of the service type came into view. Full names end in ".".
struct ServiceFound {
  std::string service_type;
  std::string full_name;
  bool operator==(const ServiceFound&) const = default;
};
// An instance's addresses and port, first known or changed; no address once
// they (or the port) have expired.
struct ServiceResolved {
  std::string full_name;
  std::vector<boost::asio::ip::address> addresses;
  std::uint16_t port = 0;
  bool operator==(const ServiceResolved&) const = default;
};
// An instance announced its departure.
struct ServiceRemoved {
  std::string service_type;
  std::string full_name;
  bool operator==(const ServiceRemoved&) const = default;
};
struct BrowseStopped {
  bool operator==(const BrowseStopped&) const = default;
};

using BrowseEvent = std::variant<BrowseStarted, ServiceFound, ServiceResolved, ServiceRemoved, BrowseStopped>;

// The events of one browse; closed when the browser can go on no longer.
using BrowseEvents = core::UnboundedQueue<BrowseEvent>;

// Browses one service type at a time; destroying it stops the browse.
class ServiceBrowser {
 public:
  virtual ~ServiceBrowser() = default;
  // Starts browsing `service_type` ("_name._tcp.local."); the stream of its events.
  virtual core::Result<std::shared_ptr<BrowseEvents>> browse(std::string service_type) = 0;
};

}  // namespace tavrin::net
