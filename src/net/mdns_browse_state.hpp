// What one DNS-SD browse knows from the multicast DNS answers it has heard:
// the instances of its service type, their ports and host names, and the
// hosts' addresses, each record kept for its time to live. Free of I/O and of
// the clock: every call takes the time it happens at.
#pragma once
#include "net/mdns_packet.hpp"
#include "net/service_browse.hpp"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavrin::net {

// The most instances followed at once; further ones are ignored until some go.
inline constexpr std::size_t kMaxMdnsInstances = 256;
// The most addresses kept for one host; a new one replaces the one that
// would expire first.
inline constexpr std::size_t kMaxMdnsHostAddresses = 16;

class MdnsBrowseState {
 public:
  using Clock = std::chrono::steady_clock;

  // `service_text` is the service type as asked; full names end in it.
  MdnsBrowseState(DnsName service_type, std::string service_text);

  // Takes in one response's records heard at `now`, appending what it changes
  // for the browse's users to `events`. True when something is now missing
  // that a question could bring (a new instance, a new host).
  //
  // A time to live of 0 withdraws a record at once. A record with the
  // cache-flush bit set makes the others of its name and type heard more than
  // a second before expire a second from now.
  bool take(const std::vector<MdnsRecord>& records, Clock::time_point now, std::vector<BrowseEvent>& events);

  // Drops every record whose time to live has run out at `now`: an instance
  // whose pointer goes is removed; one whose port or every address goes is
  // reported again with no address.
  void expire(Clock::time_point now, std::vector<BrowseEvent>& events);

  // The questions to ask at `now`: with `full_round`, the service type and
  // whatever is missing; in any case, the records at 80, 85, 90 and 95 % of
  // their time to live (plus up to 2 % more, drawn per record) not yet asked
  // about at that point, which count as asked from now on.
  std::vector<DnsQuestion> questions(Clock::time_point now, bool full_round);

  // The next time a record expires or is due to be asked about again.
  std::optional<Clock::time_point> next_deadline() const;

 private:
  // One record's time to live, from when it was last heard.
  struct Lease {
    Clock::time_point heard;
    Clock::duration ttl{};
    double jitter = 0;     // the extra fraction of the time to live, 0 to 0.02
    int refreshes = 0;     // of the four refresh questions, those asked

    Clock::time_point expires() const { return heard + ttl; }
    Clock::time_point refresh_at() const;
    bool due(Clock::time_point now) const { return refreshes < 4 && now >= refresh_at(); }
  };
  struct Service {
    DnsName host;
    std::uint16_t port = 0;
    Lease lease;
  };
  struct Instance {
    DnsName name;
    std::string full_name;
    Lease pointer;
    std::optional<Service> service;
    std::optional<ServiceResolved> reported;
  };
  struct HostAddress {
    boost::asio::ip::address address;
    Lease lease;
  };

  Lease lease(const MdnsRecord& record, Clock::time_point now);
  bool take_pointer(const MdnsRecord& record, Clock::time_point now, std::vector<BrowseEvent>& events);
  bool take_service(const MdnsRecord& record, Clock::time_point now);
  void take_address(const MdnsRecord& record, Clock::time_point now);
  bool wanted_host(const std::string& key) const;
  void report_resolved(std::vector<BrowseEvent>& events);
  std::vector<boost::asio::ip::address> addresses_of(const DnsName& host) const;

  const DnsName service_type_;
  const std::string service_text_;
  std::map<std::string, Instance> instances_;             // by name key
  std::map<std::string, std::vector<HostAddress>> hosts_;  // by host name key
  std::minstd_rand random_{std::random_device{}()};
};

}  // namespace tavrin::net
