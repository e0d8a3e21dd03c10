/*
 * Tests address text and scan planning. parse_ipv4 and format_ipv4 convert between dotted text and
 * 32-bit values. plan_scan takes interface addresses with prefix lengths plus skip entries and
 * returns the networks to walk, a sorted host list capped at kMaxScanHosts, the addresses that
 * send WS-Discovery, and a drops check. scan_interfaces turns a platform listing, or a failed one,
 * into interface addresses.
 */
#include "discover/ipv4_text.hpp"
#include "discover/scan_plan.hpp"

#include <gtest/gtest.h>

namespace tavrin::discover {
namespace {

// value() throws on bad text, so only standard-form literals may pass through here.
std::uint32_t ipv4(const char* text) { return parse_ipv4(text).value(); }

InterfaceAddress iface(const char* address, std::uint8_t prefix) { return {ipv4(address), prefix}; }

TEST(Ipv4Text, StandardFormOnly) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> address;
  } cases[] = {
      {"192.168.1.20", 0xC0A80114u}, {"0.0.0.0", 0u},          {"255.255.255.255", 0xFFFFFFFFu},
      {"10.0.0.1", 0x0A000001u},     {"192.168.001.20", {}},   {"192.168.1.20:80", {}},
      {"192.168.1", {}},             {"192.168.1.20.1", {}},   {"256.1.1.1", {}},
      {"1.2.3.-4", {}},              {"camera.local", {}},     {"", {}},
      {" 10.0.0.1", {}},             {"1234.1.1.1", {}},       {"1..1.1", {}},
      {"01.2.3.4", {}},              {"1.2.3.4 ", {}},         {"0x1.2.3.4", {}},
  };
  // Only four decimal parts of 0 to 255 are accepted, with no leading zeros, spaces, signs, ports,
  // hex or names.
  for (const auto& c : cases) EXPECT_EQ(parse_ipv4(c.text), c.address) << c.text;
  EXPECT_EQ(format_ipv4(0xC0A80114u), "192.168.1.20");
  EXPECT_EQ(format_ipv4(0u), "0.0.0.0");
}

TEST(ScanPlan, A24InterfaceGivesItsNetworkWithoutItsOwnAddress) {
  const auto plan = plan_scan({iface("192.168.1.37", 24)}, {});
  EXPECT_EQ(plan.networks, std::vector<std::string>{"192.168.1.0/24"});
  // A /24 holds 256 values; without the network value, the broadcast value and the interface's own
  // address, 253 remain.
  ASSERT_EQ(plan.hosts.size(), 253u);
  EXPECT_EQ(plan.hosts.front(), ip("192.168.1.1"));
  EXPECT_EQ(plan.hosts.back(), ip("192.168.1.254"));
  EXPECT_FALSE(std::ranges::binary_search(plan.hosts, ip("192.168.1.37")));
  EXPECT_TRUE(std::ranges::is_sorted(plan.hosts));
  EXPECT_EQ(plan.ws_discovery_addresses, std::vector<std::uint32_t>{ip("192.168.1.37")});
}

TEST(ScanPlan, WideNetworksAreWalkedAsThe22AroundTheAddress) {
  const auto plan = plan_scan({iface("10.4.5.6", 16)}, {});
  // Prefixes shorter than 22 are narrowed to the /22 holding the address, so a /16 walks 1024 - 3
  // = 1021 hosts.
  EXPECT_EQ(plan.networks, std::vector<std::string>{"10.4.4.0/22"});
  ASSERT_EQ(plan.hosts.size(), 1021u);
  EXPECT_EQ(plan.hosts.front(), ip("10.4.4.1"));
  EXPECT_EQ(plan.hosts.back(), ip("10.4.7.254"));
  EXPECT_FALSE(std::ranges::binary_search(plan.hosts, ip("10.4.5.6")));

  const auto narrower = plan_scan({iface("10.4.5.6", 23)}, {});
  EXPECT_EQ(narrower.networks, std::vector<std::string>{"10.4.4.0/23"});
  // A /23 is walked as it is: 512 - 3 = 509 hosts.
  EXPECT_EQ(narrower.hosts.size(), 509u);

  const auto everything = plan_scan({iface("10.4.5.6", 0)}, {});
  // A zero prefix is narrowed like any other short prefix.
  EXPECT_EQ(everything.networks, std::vector<std::string>{"10.4.4.0/22"});
}

TEST(ScanPlan, UnwalkedInterfacesStillSendWsDiscoveryWhereTheyMay) {
  const auto plan = plan_scan({iface("10.9.9.9", 32), iface("10.8.8.8", 31), iface("169.254.3.4", 16),
                               iface("127.0.0.1", 8), iface("0.0.0.0", 24), iface("10.9.9.9", 32)},
                              {});
  // None of these interfaces gives a network to walk.
  EXPECT_TRUE(plan.networks.empty());
  EXPECT_TRUE(plan.hosts.empty());
  // /31, /32 and 0.0.0.0 probe; loopback and link-local do not; duplicates once, ascending.
  EXPECT_EQ(plan.ws_discovery_addresses, (std::vector<std::uint32_t>{0u, ip("10.8.8.8"), ip("10.9.9.9")}));
}

TEST(ScanPlan, TwoInterfacesInOneSubnetWalkItOnce) {
  const auto plan = plan_scan({iface("192.168.1.37", 24), iface("192.168.1.38", 24)}, {});
  EXPECT_EQ(plan.networks, std::vector<std::string>{"192.168.1.0/24"});
  // Both own addresses are left out of the shared /24, giving 256 - 2 - 2 = 252 hosts, while each
  // address still sends WS-Discovery.
  EXPECT_EQ(plan.hosts.size(), 252u);
  EXPECT_EQ(plan.ws_discovery_addresses.size(), 2u);
}

TEST(ScanPlan, NetworksKeepTheirFirstSeenOrder) {
  const auto plan = plan_scan({iface("192.168.7.1", 24), iface("10.0.0.5", 30), iface("192.168.7.9", 24)}, {});
  EXPECT_EQ(plan.networks, (std::vector<std::string>{"192.168.7.0/24", "10.0.0.4/30"}));
  // 10.0.0.4/30 holds 10.0.0.5 (own) and 10.0.0.6.
  EXPECT_EQ(plan.hosts.front(), ip("10.0.0.6"));
  // One host from the /30 plus 252 from the /24, which holds two own addresses.
  EXPECT_EQ(plan.hosts.size(), 1u + 252u);
}

TEST(ScanPlan, OnlyThe2048LowestHostsAreProbedAndSkippingFreesNoRoom) {
  const std::vector<InterfaceAddress> three = {iface("10.3.0.1", 22), iface("10.1.0.1", 22), iface("10.2.0.1", 22)};
  const auto plan = plan_scan(three, {});
  // Three /22s would give 3 × 1021 = 3063 hosts; only the lowest kMaxScanHosts are kept, chosen by
  // value whatever the interface order.
  ASSERT_EQ(plan.hosts.size(), kMaxScanHosts);
  EXPECT_EQ(plan.hosts.front(), ip("10.1.0.2"));
  // 1021 hosts from each of the two lower networks, then 10.3.0.2 to 10.3.0.7.
  EXPECT_EQ(plan.hosts.back(), ip("10.3.0.7"));
  EXPECT_EQ(plan.networks, (std::vector<std::string>{"10.3.0.0/22", "10.1.0.0/22", "10.2.0.0/22"}));

  const auto skipped = plan_scan(three, {"10.1.0.2", "10.1.0.3", "10.3.0.8"});
  // The two skipped hosts inside the kept range shorten the list by two, and it is not refilled.
  // The skipped host beyond the cap changes nothing, so the last host stays the same.
  EXPECT_EQ(skipped.hosts.size(), kMaxScanHosts - 2);
  EXPECT_EQ(skipped.hosts.back(), plan.hosts.back());
}

TEST(ScanPlan, SkipEntriesAreTrimmedAddressesInStandardForm) {
  const auto plan = plan_scan({iface("192.168.1.37", 24)},
                              {" 192.168.1.20 ", "\t192.168.1.21\n", "192.168.001.22", "192.168.1.23:80", "camera.local",
                               "", "192.168.1.24", "10.0.0.1"});
  // Entries are trimmed, then parsed in standard form. Leading zeros, a port, a name and empty
  // text are ignored, and an address outside the walked network removes nothing, giving 253 - 3.
  EXPECT_EQ(plan.hosts.size(), 253u - 3u);
  for (const char* gone : {"192.168.1.20", "192.168.1.21", "192.168.1.24"}) {
    EXPECT_FALSE(std::ranges::binary_search(plan.hosts, ipv4(gone))) << gone;
  }
  for (const char* kept : {"192.168.1.22", "192.168.1.23"}) {
    EXPECT_TRUE(std::ranges::binary_search(plan.hosts, ipv4(kept))) << kept;
  }
  // drops covers skip entries outside the walked networks as well as the interface's own address.
  EXPECT_TRUE(plan.drops(ip("10.0.0.1")));
  EXPECT_TRUE(plan.drops(ip("192.168.1.37")));
  EXPECT_FALSE(plan.drops(ip("192.168.1.22")));
}

TEST(ScanPlan, NoInterfacesGiveNothingToWalk) {
  // Skip entries alone give nothing to walk.
  const auto plan = plan_scan({}, {"192.168.1.20"});
  EXPECT_TRUE(plan.networks.empty());
  EXPECT_TRUE(plan.hosts.empty());
  EXPECT_TRUE(plan.ws_discovery_addresses.empty());
}

TEST(ScanInterfaces, LoopbackLeftOutAndAFailedListingGivesNone) {
  std::vector<platform::Ipv4InterfaceAddress> listed(3);
  listed[0].address = ip("127.0.0.1");
  listed[0].netmask = 0xFF000000u;
  listed[1].address = ip("192.168.1.37");
  listed[1].netmask = 0xFFFFFF00u;
  listed[2].address = ip("127.1.2.3");
  listed[2].netmask = 0xFFFFFFFFu;
  // Loopback addresses are left out whatever their mask, and a netmask becomes its prefix length.
  EXPECT_EQ(scan_interfaces(listed), std::vector<InterfaceAddress>{iface("192.168.1.37", 24)});
  // A failed listing gives an empty list rather than an error.
  EXPECT_TRUE(scan_interfaces(core::fail("no")).empty());
}

}  // namespace
}  // namespace tavrin::discover
