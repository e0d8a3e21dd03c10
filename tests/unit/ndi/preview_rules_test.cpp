// The preview's pure rules: which sizes are handed off, which slot shows
// which camera, how a channel finds its source, and the engine's choices.
#include "ndi/ndi_engine.hpp"
#include "ndi/ndi_log.hpp"
#include "ndi/ndi_status.hpp"
#include "ndi/preview_receiver.hpp"
#include "ndi/source_resolution.hpp"
#include "support/recording_shell.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin::ndi {
namespace {

// Used for width, height and stride at once, where the size products overflow 32 bits.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The size is stride * (height - 1) + width * 4. For example, 100 x 10 with stride 512 gives 512 *
// 9 + 400 = 5008, and a tight 1920 x 1080 gives 7680 * 1080.
TEST(HandoffSize, CountsTheLastRowOnceAndRefusesWhatCannotBeCopied) {
  struct Case {
    std::int32_t width, height, stride;
    std::optional<std::uint64_t> size;
  };
  for (const Case& c : std::vector<Case>{
           {1920, 1080, 7680, 4ull * 1920 * 1080},
           {2, 2, 8, 16},
           {100, 10, 512, 400 + 512 * 9},    // padded rows: the last one only as wide as the picture
           {1920, 1, 7680, std::nullopt},    // one pixel high
           {1, 1080, 4, std::nullopt},       // one pixel wide
           {1920, 1080, 7679, std::nullopt}, // a stride below 4 bytes a pixel
           {1920, 1080, -7680, std::nullopt},
           {-1920, 1080, 7680, std::nullopt},
           {kMax, kMax, kMax, std::nullopt},        // 32-bit products would wrap
           {16384, 16384, 16384 * 4 + 4, std::nullopt},  // beyond anything a preview copies
       })
    EXPECT_EQ(handoff_size(c.width, c.height, c.stride), c.size) << c.width << "x" << c.height << " stride " << c.stride;
}

// Fills each zero-based slot in present with "CAM n" at 10.0.0.n, where n is the slot plus one;
// the other slots stay empty.
std::array<std::optional<NdiSource>, 8> cameras_with(const std::vector<std::size_t>& present) {
  std::array<std::optional<NdiSource>, 8> cameras;
  for (std::size_t i : present) cameras[i] = NdiSource{"CAM " + std::to_string(i + 1), "10.0.0." + std::to_string(i + 1)};
  return cameras;
}

// Nine slots come back. In the big picture layout, slot 8 shows the selected camera, whose own
// slot is left empty and reported as covered. covered is 8 when nothing moves, as in the 2x2
// layouts or when the selected camera has no source.
TEST(PlanSlots, LayoutAndSelectionDecideEverySlot) {
  struct Case {
    const char* what;
    std::vector<std::size_t> present;
    std::uint8_t selected, layout;
    std::string slots;  // per slot: the camera number shown, '-' for none
    std::uint8_t covered;
  };
  for (const Case& c : std::vector<Case>{
           {"big picture, camera 3 selected", {0, 1, 2, 3, 4, 5, 6, 7}, 2, 0, "12-456783", 2},
           {"camera 3 without a source", {0, 1, 3}, 2, 0, "12-4-----", 8},
           {"a selection beyond 7 is camera 8", {7}, 12, 0, "--------8", 7},
           {"2x2 cameras 1-4", {0, 1, 2, 3, 4, 5, 6, 7}, 2, 1, "1234-----", 8},
           {"2x2 cameras 5-8, any selection", {0, 1, 2, 3, 4, 5, 6, 7}, 4, 2, "----5678-", 8},
       }) {
    const SlotPlan plan = plan_slots(cameras_with(c.present), c.selected, c.layout);
    std::string shown;
    // Strips "CAM " so each slot prints as its camera number.
    for (const auto& source : plan.sources) shown += source ? source->name.substr(4) : "-";
    EXPECT_EQ(shown, c.slots) << c.what;
    EXPECT_EQ(plan.covered, c.covered) << c.what;
  }
}

// A name matches exactly after trimming blanks, and a name that matches nothing still yields a
// source of that name with no address. A host matches regardless of case, brackets and port, and a
// false third field finds nothing.
TEST(SourceResolution, ByExactNameElseByHost) {
  const std::vector<NdiSource> sources{{"CAM A (cam)", "10.0.0.2:5961"}, {"CAM B (cam)", "10.0.0.2:5962"},
                                       {"V6 (cam)", "[fe80::1]:5961"}, {"Upper (cam)", "CAM.local:5961"}};
  struct Case {
    ChannelSourceEntry channel;
    std::optional<NdiSource> found;
  };
  for (const Case& c : std::vector<Case>{
           {{"", " CAM A (cam) ", true}, sources[0]},
           {{"", "cam a (cam)", true}, NdiSource{"cam a (cam)", ""}},
           {{"10.0.0.2 ", "", true}, sources[0]},  // two on the host: the first in the list
           {{"FE80::1", "", true}, sources[2]},
           {{"cam.LOCAL", "", true}, sources[3]},
           {{"10.0.0.20", "", true}, std::nullopt},
           {{" ", " ", true}, std::nullopt},
           {{"10.0.0.2", "CAM A (cam)", false}, std::nullopt},
       })
    EXPECT_EQ(resolve_channel_source(c.channel, sources), c.found) << c.channel.host << "|" << c.channel.ndiSource;
  // url_host drops blanks, the port and IPv6 brackets, and also takes a host from an unclosed
  // bracket.
  for (auto [url, host] : std::vector<std::pair<const char*, const char*>>{
           {"[fe80::1]:5961", "fe80::1"}, {"[fe80::1", "fe80::1"}, {" 10.0.0.2:5961 ", "10.0.0.2"}, {"host", "host"}, {"", ""}})
    EXPECT_EQ(url_host(url), host) << url;
}

TEST(SourceResolution, AKnownAddressOnTheCamerasHostIsPreferredNewestFirst) {
  AddressHistory history(8);
  for (const char* url : {"10.0.0.9:1", "10.0.0.2:1", "10.0.0.2:2", "10.0.0.7:1"}) history.note({{"CAM A", url}});
  struct Case {
    std::optional<NdiSource> found;
    const char* host;
    std::optional<NdiSource> preferred;
  };
  // A known address replaces an empty url or one on another host, but a url already on the
  // camera's host stays even if it is not in the history. An empty or unmatched host, an unknown
  // name or no source changes nothing.
  for (const Case& c : std::vector<Case>{
           {NdiSource{"CAM A", ""}, "10.0.0.2", NdiSource{"CAM A", "10.0.0.2:2"}},
           {NdiSource{"CAM A", "10.0.0.7:1"}, " 10.0.0.2 ", NdiSource{"CAM A", "10.0.0.2:2"}},
           {NdiSource{"CAM A", "10.0.0.2:9"}, "10.0.0.2", NdiSource{"CAM A", "10.0.0.2:9"}},  // already on the host
           {NdiSource{"CAM A", ""}, "", NdiSource{"CAM A", ""}},
           {NdiSource{"CAM A", ""}, "10.0.0.3", NdiSource{"CAM A", ""}},
           {NdiSource{"CAM Z", ""}, "10.0.0.2", NdiSource{"CAM Z", ""}},
           {std::nullopt, "10.0.0.2", std::nullopt},
       }) {
    auto source = c.found;
    prefer_known_address(source, c.host, history);
    EXPECT_EQ(source, c.preferred) << (c.found ? c.found->url : "none") << " on " << c.host;
  }
}

// generation counts changes: a first empty value leaves it at 0, a repeated identical source
// counts once, and a new url or a return to empty each add one.
TEST(SourceSlot, TheGenerationMovesOnlyWhenNameOrUrlBytesChange) {
  SourceSlot slot;
  set_source_slot(slot, std::nullopt);
  EXPECT_EQ(slot.generation(), 0u);
  set_source_slot(slot, NdiSource{"CAM A", "10.0.0.2:5961"});
  set_source_slot(slot, NdiSource{"CAM A", "10.0.0.2:5961"});
  EXPECT_EQ(slot.generation(), 1u);
  set_source_slot(slot, NdiSource{"CAM A", "10.0.0.2:5962"});
  EXPECT_EQ(slot.generation(), 2u);
  set_source_slot(slot, std::nullopt);
  EXPECT_EQ(slot.generation(), 3u);
}

// Layout 7 is capped to 2, which turns the grid flag on, and setting 2 again writes no second log
// line; returning to 0 clears the flag and logs big picture. Peaking 200 is capped to 3, while 1
// is kept.
TEST(NdiEngine, LayoutIsCappedAndLoggedOnlyWhenItChangesPeakingIsCapped) {
  test::TempDir dir;
  NdiLog log;
  log.set_path(dir.path() / "ndi.log");
  NdiEngine engine(std::make_shared<test::RecordingShell>(), std::chrono::steady_clock::now(), {.log = &log});
  set_ndi_layout(engine, 7);
  EXPECT_EQ(engine.layout(), 2);
  EXPECT_TRUE(engine.grid()->load());
  set_ndi_layout(engine, 2);
  set_ndi_layout(engine, 0);
  EXPECT_FALSE(engine.grid()->load());
  const std::string text = test::read_text_file(dir.path() / "ndi.log");
  EXPECT_NE(text.find("] layout: 2x2 cameras 5-8\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("layout: 2x2 cameras 5-8"), text.rfind("layout: 2x2 cameras 5-8")) << text;
  EXPECT_NE(text.find("] layout: big picture\n"), std::string::npos) << text;
  set_ndi_peaking(engine, 200);
  EXPECT_EQ(engine.peaking()->load(), 3);
  set_ndi_peaking(engine, 1);
  EXPECT_EQ(engine.peaking()->load(), 1);
}

}  // namespace
}  // namespace tavrin::ndi
