/*
 * Checks the cache behind a DNS-SD browse for one service type. Records fed in produce found,
 * resolved and removed events, expire by their time to live, prompt repeat questions before they
 * lapse, and replace older addresses. Small builders make the pointer, service and address records
 * of one instance, "Studio", on host.local, and the Browse wrapper gathers the events of each
 * call.
 */
#include "net/mdns_browse_state.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>

namespace tavrin::net {
namespace {

using namespace std::chrono_literals;
using Clock = MdnsBrowseState::Clock;
using boost::asio::ip::make_address;

const DnsName kType{"_relvotally", "_tcp", "local"};
const std::string kTypeText = "_relvotally._tcp.local.";
const std::string kStudio = "Studio._relvotally._tcp.local.";
const Clock::time_point t0 = Clock::time_point() + 1000s;

MdnsRecord pointer(std::uint32_t ttl) {
  DnsName target{"Studio"};
  target.insert(target.end(), kType.begin(), kType.end());
  // Pointer records are sent without the cache-flush bit; the service record in the next builder
  // sets it.
  return {kType, DnsType::Ptr, ttl, false, target, 0, std::nullopt};
}
MdnsRecord service(std::uint32_t ttl, std::uint16_t port = 4000) {
  DnsName name{"Studio"};
  name.insert(name.end(), kType.begin(), kType.end());
  return {name, DnsType::Srv, ttl, true, {"host", "local"}, port, std::nullopt};
}
MdnsRecord address(const std::string& ip, std::uint32_t ttl, bool flush = true) {
  const auto parsed = make_address(ip);
  // The parsed address picks an A or an AAAA record.
  return {{"host", "local"}, parsed.is_v4() ? DnsType::A : DnsType::Aaaa, ttl, flush, {}, 0, parsed};
}

ServiceResolved resolved(std::vector<std::string> ips, std::uint16_t port = 4000) {
  ServiceResolved out{kStudio, {}, port};
  for (const auto& ip : ips) out.addresses.push_back(make_address(ip));
  return out;
}

// The events of one call.
struct Browse {
  MdnsBrowseState state{kType, kTypeText};

  std::vector<BrowseEvent> take(std::vector<MdnsRecord> records, Clock::time_point at) {
    std::vector<BrowseEvent> events;
    state.take(records, at, events);
    return events;
  }
  std::vector<BrowseEvent> expire(Clock::time_point at) {
    std::vector<BrowseEvent> events;
    state.expire(at, events);
    return events;
  }
  // The questions of a round between full ones, as "name type" texts.
  std::vector<std::string> refreshes(Clock::time_point at) {
    std::vector<std::string> out;
    for (const auto& question : state.questions(at, false))
      out.push_back(dns_name_text(question.name) + " " + std::to_string(static_cast<int>(question.type)));
    return out;
  }
};

TEST(MdnsBrowseState, RecordsExpireAtTheirTimeToLive) {
  Browse browse;
  EXPECT_EQ(browse.take({pointer(100), service(10), address("10.0.0.1", 10)}, t0),
            ((std::vector<BrowseEvent>{ServiceFound{kTypeText, kStudio}, resolved({"10.0.0.1"})})));
  EXPECT_TRUE(browse.expire(t0 + 9s).empty());
  // The port and the address go first: reported once without an address.
  EXPECT_EQ(browse.expire(t0 + 10s), std::vector<BrowseEvent>{resolved({})});
  EXPECT_TRUE(browse.expire(t0 + 11s).empty());
  EXPECT_EQ(browse.take({service(10), address("10.0.0.2", 10)}, t0 + 12s),
            std::vector<BrowseEvent>{resolved({"10.0.0.2"})});
  // A pointer heard again lives on from then.
  browse.take({pointer(100), service(100), address("10.0.0.2", 100)}, t0 + 50s);
  // The pointer was renewed at 50s with a 100s time to live, so it lasts until 150s.
  EXPECT_TRUE(browse.expire(t0 + 149s).empty());
  EXPECT_EQ(browse.expire(t0 + 150s), (std::vector<BrowseEvent>{ServiceRemoved{kTypeText, kStudio}}));
  // With nothing left in the cache, no deadline remains.
  EXPECT_FALSE(browse.state.next_deadline());

  // A goodbye withdraws at once.
  browse.take({pointer(100), service(100), address("10.0.0.2", 100)}, t0 + 200s);
  EXPECT_EQ(browse.take({pointer(0)}, t0 + 201s), (std::vector<BrowseEvent>{ServiceRemoved{kTypeText, kStudio}}));
}

TEST(MdnsBrowseState, AsksAgainAtEightyToNinetyFivePercentOfTheTimeToLive) {
  Browse browse;
  browse.take({pointer(100), service(100), address("10.0.0.1", 100)}, t0);
  // Type numbers 12, 33 and 1 are PTR, SRV and A; only A is asked for the host, since its address
  // is IPv4.
  const std::vector<std::string> all{kTypeText + " 12", kStudio + " 33", "host.local. 1"};
  EXPECT_TRUE(browse.refreshes(t0 + 79s).empty());
  // The first point falls no later than 82s, so 82.5s is past it whatever its random offset.
  EXPECT_LE(*browse.state.next_deadline(), t0 + 82s);
  EXPECT_EQ(browse.refreshes(t0 + 82500ms), all);
  EXPECT_TRUE(browse.refreshes(t0 + 82500ms).empty()) << "asked once per point";
  EXPECT_EQ(browse.refreshes(t0 + 87500ms), all);
  // Points passed while nothing woke count once; after the fourth, none.
  EXPECT_EQ(browse.refreshes(t0 + 97500ms), all);
  EXPECT_TRUE(browse.refreshes(t0 + 99s).empty());
  // After the last point, the next deadline is the records' expiry at 100s.
  EXPECT_EQ(*browse.state.next_deadline(), t0 + 100s);

  // An answer starts the count again.
  browse.take({pointer(100), service(100), address("10.0.0.1", 100)}, t0 + 99s);
  // Renewed at 99s, the records' 80% point lies beyond 178s.
  EXPECT_TRUE(browse.refreshes(t0 + 178s).empty());
  EXPECT_GT(*browse.state.next_deadline(), t0 + 178s);
}

TEST(MdnsBrowseState, ANewAddressReplacesTheOldOne) {
  Browse flushed;
  flushed.take({pointer(4500), service(120), address("10.0.0.1", 120), address("fe80::1", 120)}, t0);
  // The cache-flush bit: the other address of that family goes a second later.
  EXPECT_EQ(flushed.take({address("10.0.0.2", 120)}, t0 + 5s),
            (std::vector<BrowseEvent>{resolved({"10.0.0.1", "fe80::1", "10.0.0.2"})}));
  EXPECT_EQ(flushed.expire(t0 + 6s), (std::vector<BrowseEvent>{resolved({"fe80::1", "10.0.0.2"})}));

  // Without it, a full list gives up the address that would expire first.
  Browse shared;
  shared.take({pointer(4500), service(4500)}, t0);
  for (int i = 1; i < 20; ++i)
    shared.take({address("10.0.0." + std::to_string(i), 120, false)}, t0 + std::chrono::seconds(i));
  std::vector<std::string> latest;
  for (int i = 5; i <= 20; ++i) latest.push_back("10.0.0." + std::to_string(i));
  // Taking the twentieth leaves sixteen addresses, 5 to 20: the four that expire first were given
  // up.
  EXPECT_EQ(shared.take({address("10.0.0.20", 120, false)}, t0 + 20s), std::vector<BrowseEvent>{resolved(latest)});
}

}  // namespace
}  // namespace tavrin::net
