// The Relvo source with its mDNS browser finding real publishers: the browser
// in one namespace, bonjour-service in the other, joined by a veth pair.
#include "../../integration/tally/tally_rig.hpp"
#include "support/child_process.hpp"
#include "support/netns.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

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

  // A script run in the publishers' namespace.
  std::unique_ptr<test::Child> on_publisher_side(const std::string& script, const std::string& argument = "") {
    std::vector<std::string> command{"ip", "netns", "exec", pair_->second(), "node", kScripts + script};
    if (!argument.empty()) command.push_back(argument);
    return std::make_unique<test::Child>(std::move(command));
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

bool lists(const std::vector<TallySnapshot>& all, const std::vector<std::string>& names) {
  return !all.empty() && all.back().discoveredRelvo == names;
}

// Records that live 2 s: asked for again before they expire while the
// responder answers, gone once it falls silent without a goodbye.
TEST_F(RelvoMdns, ASilencedSwitcherGoesWhenItsRecordsExpire) {
  auto responder = on_publisher_side("short_lived_responder.mjs", "2");
  ASSERT_EQ(responder->line(10s), "ready");
  const std::vector<std::string> brief{"Brief"};

  on_browser_side([&] {
    test::TallyRig rig;
    rig.apply(desk::TallyKind::Relvo, "", 0);
    ASSERT_TRUE(rig.wait_for([&](const auto& all) { return lists(all, brief); }));
    // Several lifetimes of the records, past the point where the rounds of
    // questions come further apart than that.
    for (int answers = 0; answers < 8; ++answers) ASSERT_TRUE(responder->line_starting("answered", 10s));
    const auto emitted = rig.emitted();
    const auto listed = std::ranges::find_if(emitted, [&](const auto& snapshot) {
      return snapshot.discoveredRelvo == brief;
    });
    for (auto it = listed; it != emitted.end(); ++it) EXPECT_EQ(it->discoveredRelvo, brief) << "expired while answered";

    ASSERT_TRUE(responder->write("silence\n"));
    ASSERT_TRUE(responder->line_starting("silent", 5s));
    const auto silenced = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.wait_for([](const auto& all) { return lists(all, {}); }));
    std::cout << "gone " << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                    silenced).count()
              << " ms after the responder fell silent\n";
  });
}

// The browse starts with loopback alone and takes the pair's link when it
// comes up, without a new browse.
TEST_F(RelvoMdns, AnInterfaceThatComesUpLaterIsBrowsed) {
  ASSERT_TRUE(pair_->set_first_link_up(false));
  auto responder = on_publisher_side("short_lived_responder.mjs", "120");
  ASSERT_EQ(responder->line(10s), "ready");

  on_browser_side([&] {
    test::TallyRig rig;
    rig.apply(desk::TallyKind::Relvo, "", 0);
    ASSERT_TRUE(rig.wait_for_status("Looking for Relvo…"));
    ASSERT_TRUE(pair_->set_first_link_up(true));
    ASSERT_TRUE(rig.wait_for([](const auto& all) { return lists(all, {"Brief"}); }));
    for (const auto& status : rig.statuses()) EXPECT_FALSE(status.starts_with("Relvo discovery: ")) << status;
  });
}

}  // namespace
}  // namespace tavrin::tally
