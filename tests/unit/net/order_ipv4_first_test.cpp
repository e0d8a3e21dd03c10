#include <gtest/gtest.h>

#include "net/resolve.hpp"

namespace tavrin::net {
namespace {

// Turns each address back into text so that a whole ordering can be compared in one assertion.
std::vector<std::string> texts(const std::vector<CameraAddress>& addresses) {
  std::vector<std::string> out;
  for (const auto& a : addresses) out.push_back(a.ip.to_string());
  return out;
}

TEST(OrderIpv4First, MovesIpv4AheadAndKeepsOrderWithinEachFamily) {
  auto address = [](const char* text) { return CameraAddress{boost::asio::ip::make_address(text), 1}; };
  std::vector<CameraAddress> list{address("fe80::1"), address("10.0.0.2"), address("::1"), address("10.0.0.1"),
                                  address("192.0.2.5")};
  net::order_ipv4_first(list);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"10.0.0.2", "10.0.0.1", "192.0.2.5", "fe80::1", "::1"}));

  std::vector<CameraAddress> empty;
  net::order_ipv4_first(empty);
  EXPECT_TRUE(empty.empty());
}

}  // namespace
}  // namespace tavrin::net
