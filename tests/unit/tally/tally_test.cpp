#include "tally/tally_hub.hpp"
#include "tally/tally_snapshot.hpp"

#include <gtest/gtest.h>

namespace tavrin::tally {
namespace {

TEST(TallySnapshotJson, EmptyMapAndListAreWrittenEmpty) {
  EXPECT_EQ(tally_snapshot_json({"Off", {}, {}}), R"({"status":"Off","states":{},"discoveredRelvo":[]})");
}

TEST(TallySnapshotJson, WritesEveryStateByName) {
  const TallySnapshot snapshot{"Connected to \"vMix\"",
                               {{"1", TallyState::Program}, {"2", TallyState::Preview}, {"3", TallyState::Off}},
                               {"Relvo A", "Relvo B"}};
  EXPECT_EQ(tally_snapshot_json(snapshot),
            R"({"status":"Connected to \"vMix\"","states":{"1":"program","2":"preview","3":"off"},)"
            R"("discoveredRelvo":["Relvo A","Relvo B"]})");
}

TEST(TallyHub, StartsOffWithNoSourceSettings) {
  int emitted = 0;
  TallyHub hub([&](TallySnapshot) { ++emitted; });
  EXPECT_EQ(hub.snapshot(), (TallySnapshot{"Off", {}, {}}));
  const desk::TallyConfig config = hub.config();
  EXPECT_EQ(config.kind, desk::TallyKind::None);
  EXPECT_EQ(config.host, "");
  EXPECT_EQ(config.port, 8099);
  EXPECT_EQ(config.password, "");
  EXPECT_EQ(emitted, 0);
}

}  // namespace
}  // namespace tavrin::tally
