// The Relvo source over a scripted browser, connecting to a TCP stand-in that
// writes the switcher's update lines.
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "peers/vmix_mixer.hpp"
#include "support/run_async.hpp"
#include "tally/relvo_tally.hpp"
#include "tally_rig.hpp"
#include "support/tally_states.hpp"

#include <boost/asio/ip/address.hpp>
#include <gtest/gtest.h>

#include <condition_variable>

namespace tavrin::tally {
namespace {

using namespace std::chrono_literals;
using boost::asio::ip::make_address;
using net::BrowseEvents;
using namespace test::tally_states;

constexpr RelvoTimings kFast{.connect_limit = 2s, .retry_pause = 150ms, .rebrowse_pause = 250ms};

// Browsers whose event streams the test writes. A browse may be set to fail.
class ScriptedBrowsers {
 public:
  RelvoBrowserMaker maker() {
    return [this]() -> core::Result<std::unique_ptr<net::ServiceBrowser>> {
      return std::make_unique<Browser>(*this);
    };
  }

  // The events of browse `index` (from 0), once it has started; null on time-out.
  std::shared_ptr<BrowseEvents> stream(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return streams_.size() > index; });
    return streams_.size() > index ? streams_[index] : nullptr;
  }
  std::size_t browses() const {
    std::lock_guard lock(mutex_);
    return streams_.size() + failed_;
  }
  // The next `count` browses fail with `text`.
  void fail_next(int count, std::string text) {
    std::lock_guard lock(mutex_);
    failures_left_ = count;
    failure_ = std::move(text);
  }

 private:
  struct Browser final : net::ServiceBrowser {
    explicit Browser(ScriptedBrowsers& owner) : owner(owner) {}
    core::Result<std::shared_ptr<BrowseEvents>> browse(std::string service_type) override {
      EXPECT_EQ(service_type, "_relvotally._tcp.local.");
      return owner.open();
    }
    ScriptedBrowsers& owner;
  };

  core::Result<std::shared_ptr<BrowseEvents>> open() {
    std::lock_guard lock(mutex_);
    if (failures_left_ > 0) {
      --failures_left_;
      ++failed_;
      changed_.notify_all();
      return core::fail(failure_);
    }
    streams_.push_back(std::make_shared<BrowseEvents>());
    streams_.back()->push(net::BrowseStarted{});
    changed_.notify_all();
    return streams_.back();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<BrowseEvents>> streams_;
  int failures_left_ = 0;
  std::size_t failed_ = 0;
  std::string failure_;
};

net::ServiceFound found(const std::string& name) { return {"_relvotally._tcp.local.", name + "._relvotally._tcp.local."}; }
net::ServiceRemoved removed(const std::string& name) {
  return {"_relvotally._tcp.local.", name + "._relvotally._tcp.local."};
}
net::ServiceResolved resolved(const std::string& name, std::vector<boost::asio::ip::address> addresses,
                              std::uint16_t port) {
  return {name + "._relvotally._tcp.local.", std::move(addresses), port};
}

// The Relvo source on a hub of its own, reporting under the hub's first generation.
struct RelvoRig {
  explicit RelvoRig(std::optional<std::string> preferred = std::nullopt) {
    task = core::TaskHandle::spawn(runtime.executor(),
                                   run_relvo_tally_with(std::move(preferred), rig.hub, 0, kFast, browsers.maker()));
  }
  // The source unwinds on the runtime before the runtime goes: a frame still
  // waiting when the runtime is destroyed is never freed.
  ~RelvoRig() {
    task.abort();
    tavrin::test::run_async(runtime.executor(), task.ended());
  }

  TallySnapshot last() const {
    const auto all = rig.emitted();
    return all.empty() ? TallySnapshot{} : all.back();
  }
  bool wait_for(const std::function<bool(const TallySnapshot&)>& ready) const {
    return rig.wait_for([&](const auto& all) { return !all.empty() && ready(all.back()); });
  }
  bool wait_for_status(const std::string& status) const { return rig.wait_for_status(status); }

  test::TallyRig rig;
  ScriptedBrowsers browsers;
  core::Runtime runtime{2, 1};
  core::TaskHandle task;
};

// The statuses emitted, leaving out repeats of the one before.
std::vector<std::string> status_changes(const test::TallyRig& rig) {
  std::vector<std::string> out;
  for (auto& status : rig.statuses())
    if (out.empty() || out.back() != status) out.push_back(std::move(status));
  return out;
}

TEST(RelvoTally, ConnectsToTheResolvedInstanceAndFollowsItsUpdates) {
  test::VmixMixer relvo("");
  RelvoRig r;
  auto events = r.browsers.stream(0);
  ASSERT_TRUE(events);
  ASSERT_TRUE(r.wait_for_status("Looking for Relvo…"));
  events->push(found("Zeta"));
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.discoveredRelvo == std::vector<std::string>{"Zeta"}; }));
  EXPECT_EQ(r.last().status, "Looking for Relvo…");
  events->push(resolved("Zeta", {make_address("127.0.0.1")}, relvo.port()));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  EXPECT_EQ(status_changes(r.rig), (std::vector<std::string>{"Looking for Relvo…", "Relvo found — connecting…",
                                                             "Relvo connected"}));
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 1; }));

  relvo.send("{\"program\":[\"A\"],\"preview\":[\"B\"],\"inputs\":[\"A\",\"B\",\"C\"]}\r\n");
  const TallyStates abc{{"A", Program}, {"B", Preview}, {"C", Off}};
  ASSERT_TRUE(r.wait_for([&](const auto& s) { return s.states == abc; }));
  const auto count = r.rig.emitted().size();

  // Invalid lines leave no trace; a line split over two writes counts once whole.
  relvo.send("{\"program\":[],\"program\":[],\"preview\":[],\"inputs\":[]}\n"
             "{\"v\":1.5,\"program\":[],\"preview\":[],\"inputs\":[]}\n"
             "{\"program\":[],\"preview\":[],\"inputs\":[]} trailing\n"
             "{\"program\":[],\"preview\":[],\"inputs\":[]}{\"program\":[],\"preview\":[],\"inputs\":[]}\n"
             "\r\n[1,[\"A\"],[],[");
  relvo.send("\"A\"]]\n");
  const TallyStates a{{"A", Program}};
  ASSERT_TRUE(r.wait_for([&](const auto& s) { return s.states == a; }));
  EXPECT_EQ(r.rig.emitted().size(), count + 1);
  EXPECT_EQ(relvo.received(), std::vector<std::string>{""});  // nothing is ever sent
}

TEST(RelvoTally, AClosedConnectionEmptiesTheStatesAndIsRetried) {
  test::VmixMixer relvo("");
  RelvoRig r;
  auto events = r.browsers.stream(0);
  ASSERT_TRUE(events);
  events->push(found("Zeta"));
  events->push(resolved("Zeta", {make_address("127.0.0.1")}, relvo.port()));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 1; }));
  relvo.send("[1,[\"A\"],[],[\"A\",\"B\"]]\n");
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.states.size() == 2; }));

  relvo.close_connections();
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.states.empty(); }));
  EXPECT_EQ(r.last().status, "Relvo connected");
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 2; }));

  // Removing the connected instance keeps its connection and tally.
  events->push(removed("Zeta"));
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.discoveredRelvo.empty(); }));
  relvo.send("[1,[\"B\"],[],[]]\n");
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.states == TallyStates{{"B", Program}}; }));
  EXPECT_EQ(r.last().status, "Relvo connected");

  // Once closed again there is nothing to pick: back to looking.
  relvo.close_connections();
  ASSERT_TRUE(r.wait_for_status("Looking for Relvo…"));
  EXPECT_TRUE(r.last().states.empty());
  EXPECT_EQ(relvo.connections(), 2);
}

TEST(RelvoTally, ChoosesByNameAndOnlyInstancesWithAnAddress) {
  test::VmixMixer first("");
  test::VmixMixer second("");
  RelvoRig r("beta");
  auto events = r.browsers.stream(0);
  ASSERT_TRUE(events);
  // Found but never resolved, or resolved with no address: listed, never chosen.
  events->push(found("Alpha"));
  events->push(resolved("Empty", {}, first.port()));
  events->push(found("alpha"));
  events->push(found("alpha"));
  ASSERT_TRUE(r.wait_for([](const auto& s) {
    return s.discoveredRelvo == std::vector<std::string>{"Alpha", "Empty", "alpha"};
  }));
  EXPECT_EQ(r.last().status, "Looking for Relvo…");

  // IPv4 first, whatever the order given; the preferred name is not resolved
  // yet, so the first resolved one in byte order is taken.
  events->push(resolved("alpha", {make_address("::1"), make_address("127.0.0.1")}, second.port()));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  ASSERT_TRUE(second.wait_for([&] { return second.connections() == 1; }));
  EXPECT_EQ(first.connections(), 0);
  EXPECT_EQ(r.last().discoveredRelvo, (std::vector<std::string>{"Alpha", "Empty", "alpha"}));
}

TEST(RelvoTally, ARefusedConnectionIsRetriedWhileEventsGoOn) {
  std::uint16_t closed_port = 0;
  {
    test::VmixMixer gone("");
    closed_port = gone.port();
  }
  RelvoRig r;
  auto events = r.browsers.stream(0);
  ASSERT_TRUE(events);
  events->push(resolved("Down", {make_address("127.0.0.1")}, closed_port));
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.status.starts_with("Relvo: "); }));
  EXPECT_NE(r.last().status, "Relvo: no address");
  EXPECT_TRUE(r.last().states.empty());

  // The retry takes the first usable instance, now one that listens.
  test::VmixMixer relvo("");
  events->push(resolved("Alive", {make_address("127.0.0.1")}, relvo.port()));
  ASSERT_TRUE(r.wait_for([](const auto& s) { return s.discoveredRelvo.size() == 2; }));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 1; }));
}

TEST(RelvoTally, AnEndedOrFailedBrowseIsStartedAgain) {
  test::VmixMixer relvo("");
  RelvoRig r;
  auto events = r.browsers.stream(0);
  ASSERT_TRUE(events);
  events->push(resolved("Zeta", {make_address("127.0.0.1")}, relvo.port()));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 1; }));
  relvo.send("[1,[\"A\"],[],[]]\n");
  ASSERT_TRUE(r.wait_for([](const auto& s) { return !s.states.empty(); }));

  // The stream ends: the connection goes, the states and names stay.
  r.browsers.fail_next(1, "no network");
  events->close();
  ASSERT_TRUE(r.wait_for_status("Relvo discovery: stopped (receiving on a closed channel)"));
  EXPECT_EQ(r.last().states, (TallyStates{{"A", Program}}));
  EXPECT_EQ(r.last().discoveredRelvo, std::vector<std::string>{"Zeta"});
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 1; }));

  ASSERT_TRUE(r.wait_for_status("Relvo discovery: no network"));
  auto again = r.browsers.stream(1);
  ASSERT_TRUE(again);
  ASSERT_TRUE(r.wait_for_status("Looking for Relvo…"));
  EXPECT_EQ(r.browsers.browses(), 3u);
  again->push(resolved("Zeta", {make_address("127.0.0.1")}, relvo.port()));
  ASSERT_TRUE(r.wait_for_status("Relvo connected"));
  ASSERT_TRUE(relvo.wait_for([&] { return relvo.connections() == 2; }));
}

}  // namespace
}  // namespace tavrin::tally
