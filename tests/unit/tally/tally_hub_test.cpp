/*
 * Tests TallyHub: it keeps the source settings and a snapshot of status, states and discovered
 * Relvo names, restarts its source when the settings change, and publishes every real change
 * through the callback. The fixture runs the hub on an io_context that is never run. The tests
 * therefore act as the source through the free setters, which name the generation they report
 * under. Reports from an older generation, or after the hub is gone, change nothing.
 */
#include "tally/tally_hub.hpp"

#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace tavrin::tally {
namespace {

// The defaults here are port 8099 with an empty host and password, which matches a default
// TallyConfig.
desk::TallyConfig config(desk::TallyKind kind, std::string host = "", std::uint16_t port = 8099,
                         std::string password = "") {
  return {kind, std::move(host), port, std::move(password)};
}

// Every restart adds one to the generation, from 0; the sources report under
// the generation they were started in, which the tests name by number.
class Hub : public testing::Test {
 protected:
  // The copy is taken under the same mutex the emit callback locks.
  std::vector<TallySnapshot> emitted() {
    std::lock_guard lock(mutex_);
    return emitted_;
  }
  std::vector<std::string> statuses() {
    std::vector<std::string> out;
    for (const auto& snapshot : emitted()) out.push_back(snapshot.status);
    return out;
  }

  // Source tasks are queued here and never run: the tests play the sources.
  boost::asio::io_context idle_;
  std::mutex mutex_;
  std::vector<TallySnapshot> emitted_;
  // hub_ is declared after idle_, mutex_ and emitted_, so the callback's captures exist when the
  // hub is built. Members are destroyed in reverse order, so hub_ goes first.
  std::shared_ptr<TallyHub> hub_ = std::make_shared<TallyHub>(idle_.get_executor(), [this](TallySnapshot snapshot) {
    std::lock_guard lock(mutex_);
    emitted_.push_back(std::move(snapshot));
  });
};

// Before any apply there is no restart, so the snapshot is Off and nothing has been emitted.
TEST_F(Hub, StartsOffWithNoSourceSettingsAndPublishesNothing) {
  EXPECT_EQ(hub_->get_tally_snapshot(), (TallySnapshot{"Off", {}, {}}));
  EXPECT_EQ(hub_->get_tally_config(), desk::TallyConfig{});
  EXPECT_EQ(hub_->get_tally_config().port, 8099);
  EXPECT_TRUE(emitted().empty());
}

// Applying equal settings does not restart the source. An explicit restart always publishes, even
// for the None kind.
TEST_F(Hub, KindNoneIsPublishedOnceOnFirstApplyAndAgainOnEveryRestart) {
  hub_->apply_tally_config(config(desk::TallyKind::None));
  EXPECT_EQ(emitted(), (std::vector<TallySnapshot>{{"Off", {}, {}}}));
  hub_->apply_tally_config(config(desk::TallyKind::None));
  EXPECT_EQ(emitted().size(), 1u) << "the settings it runs already";
  hub_->restart_tally_source();
  EXPECT_EQ(emitted(), (std::vector<TallySnapshot>{{"Off", {}, {}}, {"Off", {}, {}}}));
}

// The host is trimmed before the check, and U+00A0 counts as blank. Relvo starts without a host.
// Every row differs from the one before it, so each apply restarts and emits exactly once.
TEST_F(Hub, WhetherASourceStartsFollowsKindAndTrimmedHost) {
  struct Case {
    desk::TallyKind kind;
    std::string host;
    std::string status;
  };
  const Case cases[] = {
      {desk::TallyKind::None, "10.0.0.1", "Off"},        {desk::TallyKind::VMix, " \t\u00A0", "Off"},
      {desk::TallyKind::Obs, "  ", "Off"},               {desk::TallyKind::Atem, "", "Off"},
      {desk::TallyKind::Relvo, "", "Connecting…"},       {desk::TallyKind::VMix, " mixer ", "Connecting…"},
      {desk::TallyKind::Obs, "obs", "Connecting…"},      {desk::TallyKind::Atem, "10.0.0.2", "Connecting…"},
  };
  for (const auto& c : cases) {
    hub_->apply_tally_config(config(c.kind, c.host));
    EXPECT_EQ(hub_->get_tally_snapshot().status, c.status) << c.host;
    EXPECT_EQ(emitted().back().status, c.status) << c.host;
  }
  EXPECT_EQ(emitted().size(), std::size(cases));
}

// Settings are compared untrimmed: "mixer " differs from "mixer". get_tally_config returns them
// exactly as applied.
TEST_F(Hub, AnySettingThatDiffersRestartsABlankInTheHostToo) {
  hub_->apply_tally_config(config(desk::TallyKind::VMix, "mixer", 8099, "pw"));
  const desk::TallyConfig changed[] = {
      config(desk::TallyKind::VMix, "mixer ", 8099, "pw"), config(desk::TallyKind::VMix, "mixer ", 8098, "pw"),
      config(desk::TallyKind::VMix, "mixer ", 8098, "pw "), config(desk::TallyKind::Atem, "mixer ", 8098, "pw ")};
  for (const auto& next : changed) {
    const auto before = emitted().size();
    hub_->apply_tally_config(next);
    EXPECT_EQ(emitted().size(), before + 1);
    EXPECT_EQ(hub_->get_tally_config(), next);
  }
}

// The restart sets status to "Connecting…" and clears the states. The late generation-1 reports
// below are then dropped without any emit.
TEST_F(Hub, OnlyTheCurrentGenerationReports) {
  hub_->apply_tally_config(config(desk::TallyKind::VMix, "mixer"));  // generation 1
  set_tally_states(hub_, 1, {{"1", TallyState::Program}});
  set_tally_status(hub_, 1, "vMix connected");
  EXPECT_EQ(hub_->get_tally_snapshot(), (TallySnapshot{"vMix connected", {{"1", TallyState::Program}}, {}}));

  hub_->restart_tally_source();  // generation 2
  EXPECT_EQ(hub_->get_tally_snapshot(), (TallySnapshot{"Connecting…", {}, {}})) << "a restart empties the states";
  const auto before = emitted().size();
  set_tally_states(hub_, 1, {{"2", TallyState::Preview}});
  set_tally_status(hub_, 1, "vMix: Connection reset by peer");
  set_discovered_relvo(hub_, 1, {"Relvo A"});
  EXPECT_EQ(emitted().size(), before);
  EXPECT_EQ(hub_->get_tally_snapshot(), (TallySnapshot{"Connecting…", {}, {}}));

  set_tally_status(hub_, 2, "vMix connected");
  EXPECT_EQ(emitted().back(), (TallySnapshot{"vMix connected", {}, {}}));
}

// Equality ignores insertion order, so an identical state map with an unchanged status publishes
// nothing. Adding a key, even as Off, publishes once.
TEST_F(Hub, OnlyRealChangesArePublished) {
  hub_->apply_tally_config(config(desk::TallyKind::Atem, "switcher"));  // generation 1
  TallyStates first;
  insert_tally_state(first, "2", TallyState::Preview);
  insert_tally_state(first, "1", TallyState::Program);
  set_tally_states(hub_, 1, first);
  set_tally_status(hub_, 1, "ATEM connected");
  const auto before = emitted().size();

  TallyStates same;
  insert_tally_state(same, "1", TallyState::Program);
  insert_tally_state(same, "2", TallyState::Preview);
  set_tally_states(hub_, 1, same);
  set_tally_status(hub_, 1, "ATEM connected");
  EXPECT_EQ(emitted().size(), before);

  insert_tally_state(same, "3", TallyState::Off);
  set_tally_states(hub_, 1, same);
  ASSERT_EQ(emitted().size(), before + 1);
  EXPECT_EQ(emitted().back(), (TallySnapshot{"ATEM connected", same, {}}));
}

// The two snapshots are the apply and the first discovery; the identical second list emits
// nothing. The names keep their given order. A Relvo restart keeps them, while switching kind
// clears them.
TEST_F(Hub, TheDiscoveredSwitchersSurviveOnlyARelvoRestart) {
  hub_->apply_tally_config(config(desk::TallyKind::Relvo));  // generation 1
  set_discovered_relvo(hub_, 1, {"Relvo B", "Relvo A"});
  set_discovered_relvo(hub_, 1, {"Relvo B", "Relvo A"});
  EXPECT_EQ(statuses(), (std::vector<std::string>{"Connecting…", "Connecting…"}));

  hub_->restart_tally_source();
  EXPECT_EQ(emitted().back(), (TallySnapshot{"Connecting…", {}, {"Relvo B", "Relvo A"}}));
  hub_->apply_tally_config(config(desk::TallyKind::VMix, "mixer"));
  EXPECT_EQ(emitted().back(), (TallySnapshot{"Connecting…", {}, {}}));
}

// The setters take a weak_ptr, so after the hub is released they return without emitting. Only the
// apply's snapshot is counted.
TEST_F(Hub, SettersAfterTheHubIsGoneDoNothing) {
  hub_->apply_tally_config(config(desk::TallyKind::VMix, "mixer"));
  const std::weak_ptr<TallyHub> weak = hub_;
  hub_.reset();
  set_tally_status(weak, 1, "vMix connected");
  set_tally_states(weak, 1, {{"1", TallyState::Program}});
  EXPECT_EQ(emitted().size(), 1u);
}

}  // namespace
}  // namespace tavrin::tally
