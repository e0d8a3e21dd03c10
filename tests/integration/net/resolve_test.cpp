/*
 * Checks that resolve_camera_address trims whitespace around the host, accepts IPv4 and IPv6
 * literals and the name localhost, and keeps the given port. Each lookup runs on a one-thread
 * runtime.
 */
#include <gtest/gtest.h>

#include "core/runtime.hpp"
#include "support/run_async.hpp"
#include "net/resolve.hpp"

namespace tavrin::net {
namespace {

TEST(ResolveCameraAddress, LiteralsAndLocalNamesResolveTrimmed) {
  core::Runtime runtime(1);
  const std::vector<std::pair<std::string, std::string>> table = {
      {"  127.0.0.1  ", "127.0.0.1"},
      {"\t::1\n", "::1"},
      {"localhost", "127.0.0.1"},
  };
  for (const auto& [host, expected] : table) {
    const auto address = test::run_async(runtime.executor(), resolve_camera_address(host, 5678));
    ASSERT_TRUE(address.has_value()) << host << ": " << address.error();
    EXPECT_EQ(address->ip.to_string(), expected);
    EXPECT_EQ(address->port, 5678);
  }
}

}  // namespace
}  // namespace tavrin::net
