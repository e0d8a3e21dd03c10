// A raw TCP VISCA camera whose address takes the connection request and never
// answers it: opening the link gives up at its connect limit rather than wait
// for the system's own connect time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/runtime.hpp"
#include "support/netns.hpp"
#include "support/run_async.hpp"
#include "transport/visca/visca_link.hpp"

namespace tavrin::transport {
namespace {

using namespace std::chrono_literals;
using desk::ProtocolKind;
using desk::ViscaTransport;
using test::NetnsPair;

// An address on the pair's subnet that no namespace holds. A fixed neighbour
// entry sends its frames onto the veth under a hardware address nobody owns,
// so the connection request leaves and is dropped on the far side.
constexpr const char* kSilentAddress = "10.250.0.9";

TEST(ViscaLinkNetns, ARawTcpConnectThatIsNeverAnsweredGivesUpAtTheConnectLimit) {
  std::string why_not;
  auto pair = NetnsPair::create(why_not);
  if (!pair) GTEST_SKIP() << why_not;
  const std::string neighbour = "ip -n " + pair->first() + " neigh add " + kSilentAddress +
                                " lladdr 02:00:00:00:00:09 dev va nud permanent";
  ASSERT_EQ(std::system(neighbour.c_str()), 0);

  const ViscaTiming timing{.connect = 200ms};
  std::optional<core::Result<std::shared_ptr<ViscaLink>>> outcome;
  std::chrono::steady_clock::duration took{};
  ASSERT_TRUE(test::run_in_netns(pair->first(), [&] {
    core::Runtime runtime(1);
    const auto started = std::chrono::steady_clock::now();
    outcome = test::run_async(runtime.executor(), open_visca_link(kSilentAddress, 5678, ProtocolKind::GenericVisca,
                                                                  ViscaTransport::RawTCP, timing));
    took = std::chrono::steady_clock::now() - started;
  }));
  ASSERT_TRUE(outcome.has_value());
  ASSERT_FALSE(outcome->has_value());
  EXPECT_EQ(outcome->error(), std::string("Cannot reach ") + kSilentAddress);
  EXPECT_GE(took, timing.connect);
}

}  // namespace
}  // namespace tavrin::transport
