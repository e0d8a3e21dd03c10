/*
 * Tests the JSON form of a tally snapshot and the insert helper that builds a state map.
 */
#include "tally/tally_snapshot.hpp"

#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

// Empty states become {} and an empty list becomes [], never null or omitted.
TEST(TallySnapshotJson, EmptyMapAndListAreWrittenEmpty) {
  EXPECT_EQ(tally_snapshot_json({"Off", {}, {}}), R"({"status":"Off","states":{},"discoveredRelvo":[]})");
}

// Quotes in the status are escaped. States are written under lowercase names in key order, and the
// discovered names keep their order.
TEST(TallySnapshotJson, WritesEveryStateByName) {
  const TallySnapshot snapshot{"Connected to \"vMix\"",
                               {{"1", TallyState::Program}, {"2", TallyState::Preview}, {"3", TallyState::Off}},
                               {"Relvo A", "Relvo B"}};
  EXPECT_EQ(tally_snapshot_json(snapshot),
            R"({"status":"Connected to \"vMix\"","states":{"1":"program","2":"preview","3":"off"},)"
            R"("discoveredRelvo":["Relvo A","Relvo B"]})");
}

// A repeated key overwrites its earlier value instead of being ignored.
TEST(InsertTallyState, TheLaterInsertOfAKeyWins) {
  TallyStates states;
  insert_tally_state(states, "1", TallyState::Preview);
  insert_tally_state(states, "2", TallyState::Off);
  insert_tally_state(states, "1", TallyState::Program);
  EXPECT_EQ(states, (TallyStates{{"1", TallyState::Program}, {"2", TallyState::Off}}));
}

}  // namespace
}  // namespace tavrin::tally
