// The Relvo tally source: finds Relvo switchers by DNS-SD, lists them,
// connects to the chosen one and follows its update stream.
#pragma once
#include "core/result.hpp"
#include "net/service_browse.hpp"
#include "tally/relvo_timings.hpp"

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::tally {

class TallyHub;

inline constexpr std::string_view kRelvoServiceType = "_relvotally._tcp.local.";

// One resolved instance: its addresses, IPv4 ones first, and its port.
struct RelvoInstance {
  std::vector<boost::asio::ip::address> addresses;
  std::uint16_t port = 0;
  bool operator==(const RelvoInstance&) const = default;
};

// Instances by name in byte order; none while found but not resolved.
using RelvoInstances = std::map<std::string, std::optional<RelvoInstance>>;

// The most instances listed at once; further ones are ignored until some go.
inline constexpr std::size_t kMaxRelvoInstances = 256;

// The instance name of a full service name: without the service type and the
// dots before it when the name is longer than the type minus its last dot and
// ends with it; the name unchanged otherwise.
std::string relvo_instance_name(std::string_view full_name);

// The instance to connect to: `preferred` (byte for byte) when it is resolved
// with an address, else the first resolved one with an address in map order.
std::optional<RelvoInstance> pick_relvo_service(const std::optional<std::string>& preferred,
                                                const RelvoInstances& instances);

// A connection to the first of the instance's addresses that takes one, each
// tried within `limit`; the last attempt's error ("connection timed out" when
// its time ran out), or "no address".
boost::asio::awaitable<core::Result<boost::asio::ip::tcp::socket>> connect_relvo_service(
    RelvoInstance instance, std::chrono::steady_clock::duration limit);

using RelvoBrowserMaker = std::function<core::Result<std::unique_ptr<net::ServiceBrowser>>()>;

// Browses for Relvo switchers with the mDNS browser and reports the names
// found, the connection's status and the tally of the chosen switcher through
// the hub's setters under `generation`. `preferred` names the switcher to
// take when it is there. Retries after every failure; runs until aborted.
boost::asio::awaitable<void> run_relvo_tally(std::optional<std::string> preferred, std::weak_ptr<TallyHub> hub,
                                             std::uint64_t generation, RelvoTimings timings = {});

// The same over the browsers that `make_browser` makes.
boost::asio::awaitable<void> run_relvo_tally_with(std::optional<std::string> preferred, std::weak_ptr<TallyHub> hub,
                                                  std::uint64_t generation, RelvoTimings timings,
                                                  RelvoBrowserMaker make_browser);

}  // namespace tavrin::tally
