/*
 * Checks two rules built on this machine's IPv4 interfaces: the list of addresses shown for the
 * control port, and whether a peer counts as local. Both take an Interfaces value that can be a
 * failure. The ip helper packs four octets into one host-order integer, first octet highest, and
 * entry wraps an address and mask as an up, non-loopback interface.
 */
#include "control/control_addresses.hpp"

#include <gtest/gtest.h>

namespace tavrin::control {
namespace {

constexpr std::uint32_t ip(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

platform::Ipv4InterfaceAddress entry(std::uint32_t address, std::uint32_t mask) {
  return {.name = "eth", .address = address, .netmask = mask, .up = true, .loopback = false};
}

TEST(ControlAddressList, SortsAsTextDropsLoopbackAndLinkLocalAndRepeats) {
  const Interfaces interfaces = std::vector{
      entry(ip(9, 1, 1, 1), ip(255, 0, 0, 0)),       entry(ip(10, 0, 0, 5), ip(255, 255, 255, 0)),
      entry(ip(192, 168, 1, 20), ip(255, 255, 255, 0)), entry(ip(10, 0, 0, 5), ip(255, 255, 0, 0)),
      entry(ip(127, 0, 0, 1), ip(255, 0, 0, 0)),     entry(ip(169, 254, 1, 1), ip(255, 255, 0, 0)),
  };
  EXPECT_EQ(control_address_list(interfaces), (std::vector<std::string>{"10.0.0.5", "192.168.1.20", "9.1.1.1"}));
  EXPECT_TRUE(control_address_list(std::vector{entry(ip(127, 0, 0, 1), ip(255, 0, 0, 0)),
                                                entry(ip(169, 254, 9, 9), ip(255, 255, 0, 0))})
                  .empty());
  // A failed interface listing gives an empty list.
  EXPECT_TRUE(control_address_list(core::fail("no interfaces")).empty());
}

TEST(IsLocalPeer, AcceptsLoopbackAndTheSubnetsOfThisMachineOnly) {
  // A /24 network and a /32 single address.
  const Interfaces interfaces = std::vector{entry(ip(192, 168, 1, 20), ip(255, 255, 255, 0)),
                                            entry(ip(10, 1, 2, 3), ip(255, 255, 255, 255))};
  const struct {
    std::uint32_t peer;
    bool local;
  } cases[] = {
      {ip(127, 0, 0, 1), true},    {ip(127, 9, 9, 9), true},     {ip(192, 168, 1, 1), true},
      {ip(192, 168, 1, 255), true}, {ip(192, 168, 2, 1), false},  {ip(10, 1, 2, 3), true},
      {ip(10, 1, 2, 4), false},    {ip(8, 8, 8, 8), false},      {ip(0, 0, 0, 0), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_peer(c.peer, interfaces), c.local) << c.peer;
  // Loopback stays local even when the interfaces could not be listed, while every other peer is
  // then refused.
  EXPECT_TRUE(is_local_peer(ip(127, 0, 0, 1), core::fail("no interfaces")));
  EXPECT_FALSE(is_local_peer(ip(192, 168, 1, 1), core::fail("no interfaces")));
}

}  // namespace
}  // namespace tavrin::control
