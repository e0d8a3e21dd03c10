// The Relvo source with its mDNS browser finding real publishers: the browser
// in one namespace, bonjour-service in the other, joined by a veth pair.
#include "../../integration/tally/tally_rig.hpp"
#include "support/child_process.hpp"
#include "support/netns.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavrin::tally {
namespace {

using namespace std::chrono_literals;

std::string source_dir() {
  const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
  return dir ? dir : ".";
}
const std::string kScripts = source_dir() + "/tests/netns/tally/";

class RelvoMdns : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    pair_ = test::NetnsPair::create(why_not);
    if (!pair_) GTEST_SKIP() << why_not;
  }

  // A program run in the publishers' namespace.
  std::unique_ptr<test::Child> on_publisher_side(const std::string& script) {
    return std::make_unique<test::Child>(
        std::vector<std::string>{"ip", "netns", "exec", pair_->second(), "node", kScripts + script});
  }
  // Runs `body` where the browser lives.
  void on_browser_side(const std::function<void()>& body) { ASSERT_TRUE(test::run_in_netns(pair_->first(), body)); }

  std::unique_ptr<test::NetnsPair> pair_;
};

TEST_F(RelvoMdns, ABonjourServiceIsListedConnectedAndRemoved) {
  auto publisher = on_publisher_side("bonjour_publisher.mjs");
  ASSERT_EQ(publisher->line(10s), "ready");
  ASSERT_TRUE(publisher->write("publish Studio A\n"));
  ASSERT_TRUE(publisher->line_starting("published ", 10s));

  on_browser_side([&] {
    test::TallyRig rig;
    rig.apply(desk::TallyKind::Relvo, "", 0);
    ASSERT_TRUE(rig.wait_for([](const auto& all) {
      return !all.empty() && all.back().discoveredRelvo == std::vector<std::string>{"Studio A"};
    }));
    ASSERT_TRUE(rig.wait_for_status("Relvo connected"));
    EXPECT_TRUE(publisher->line_starting("connection", 5s));

    ASSERT_TRUE(publisher->write("unpublish\n"));
    ASSERT_TRUE(publisher->line_starting("unpublished", 5s));
    ASSERT_TRUE(rig.wait_for([](const auto& all) { return !all.empty() && all.back().discoveredRelvo.empty(); }));
    // The connection stays with its status.
    EXPECT_EQ(rig.statuses().back(), "Relvo connected");
  });
}

// Names with spaces and non-ASCII letters, an instance whose host never gets
// an address, an IPv6 address given before the IPv4 one, and an instance of
// another service type.
TEST_F(RelvoMdns, AScriptedResponderEdgeCases) {
  auto responder = on_publisher_side("mdns_responder.mjs");
  ASSERT_EQ(responder->line(10s), "ready");

  on_browser_side([&] {
    test::TallyRig rig;
    rig.apply(desk::TallyKind::Relvo, "", 0);
    ASSERT_TRUE(rig.wait_for([](const auto& all) {
      return !all.empty() && all.back().discoveredRelvo == std::vector<std::string>{"NoAddress", "Régie Ünï 2"};
    }));
    ASSERT_TRUE(rig.wait_for_status("Relvo connected"));
    EXPECT_TRUE(responder->line_starting("connection", 5s));

    ASSERT_TRUE(responder->write("goodbye\n"));
    ASSERT_TRUE(rig.wait_for([](const auto& all) {
      return !all.empty() && all.back().discoveredRelvo == std::vector<std::string>{"NoAddress"};
    }));
    for (const auto& snapshot : rig.emitted())
      for (const auto& name : snapshot.discoveredRelvo) EXPECT_NE(name, "Other") << "another service type";
  });
}

}  // namespace
}  // namespace tavrin::tally
