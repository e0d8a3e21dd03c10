#include <gtest/gtest.h>

#include <algorithm>

#include "platform/network_interfaces.hpp"

namespace {

using tavrin::platform::Ipv4InterfaceAddress;

TEST(NetworkInterfaces, ListsTheLoopbackAddress) {
  auto list = tavrin::platform::list_ipv4_interfaces();
  ASSERT_TRUE(list.has_value()) << list.error();
  auto loopback = std::find_if(list->begin(), list->end(), [](const Ipv4InterfaceAddress& item) {
    return item.address == 0x7F000001u;
  });
  ASSERT_NE(loopback, list->end());
  EXPECT_TRUE(loopback->loopback);
  EXPECT_TRUE(loopback->up);
  EXPECT_FALSE(loopback->name.empty());
  EXPECT_EQ(loopback->netmask, 0xFF000000u);
  EXPECT_EQ(loopback->prefix_length(), 8);
}

TEST(NetworkInterfaces, PrefixLengthCountsTheMasksLeadingOnes) {
  // 0xFFFFFF00 has 24 leading ones and 0xFFFFFFFC has 30. The edges are 0 for an empty mask and 32
  // for all ones.
  const std::pair<std::uint32_t, int> cases[] = {
      {0x00000000u, 0}, {0x80000000u, 1}, {0xFFFFFF00u, 24}, {0xFFFFFFFCu, 30}, {0xFFFFFFFFu, 32}};
  for (auto [mask, prefix] : cases) {
    Ipv4InterfaceAddress item;
    item.netmask = mask;
    EXPECT_EQ(item.prefix_length(), prefix) << std::hex << mask;
  }
}

}  // namespace
