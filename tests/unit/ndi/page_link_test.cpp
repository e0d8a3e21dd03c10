#include "ndi/page_link.hpp"

#include "ndi/ndi_log.hpp"
#include "support/recording_channel_sink.hpp"
#include "support/test_support.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

namespace tavrin::ndi {
namespace {

using namespace std::chrono_literals;

struct LinkFixture : ::testing::Test {
  test::TempDir dir;
  NdiLog log;
  std::shared_ptr<test::RecordingChannelSink> sink = std::make_shared<test::RecordingChannelSink>();
  PageLink::Clock::time_point base = PageLink::Clock::now();
  PageLink link{sink, base, log};

  LinkFixture() { log.set_path(dir.path() / "ndi.log"); }
  std::string log_text() { return test::read_text_file(dir.path() / "ndi.log"); }
};

const std::vector<std::uint8_t> kMessage = {8, 0xFF, 0xD8};

TEST_F(LinkFixture, NeverReadyWithoutAChannelWhateverTheHeartbeat) {
  EXPECT_FALSE(page_link_is_ready(link, base));
  link.beat(base + 5ms);
  EXPECT_FALSE(page_link_is_ready(link, base + 6ms));
  send_to_page(link, kMessage);
  EXPECT_TRUE(sink->messages().empty());
  EXPECT_EQ(link.sent() + link.failed(), 0u);
}

TEST_F(LinkFixture, AHeartbeat12000MsOldCountsAnd12001MsDoesNot) {
  link.attach({3}, base + 100ms);
  EXPECT_TRUE(page_link_is_ready(link, base + 100ms));
  EXPECT_TRUE(page_link_is_ready(link, base + 12100ms));
  EXPECT_FALSE(page_link_is_ready(link, base + 12101ms));
  link.beat(base + 20000ms);
  EXPECT_TRUE(page_link_is_ready(link, base + 32000ms));
  EXPECT_FALSE(page_link_is_ready(link, base + 32001ms));
  // A clock reading before the heartbeat (or the base) is not stale.
  EXPECT_TRUE(page_link_is_ready(link, base - 1s));
}

TEST_F(LinkFixture, ARefusalDetachesTheChannelAndIsLoggedOnce) {
  link.attach({3});
  sink->open_channel(core::PageChannelId{3});
  send_to_page(link, kMessage);
  EXPECT_EQ(link.sent(), 1u);

  sink->open_channel(std::nullopt);
  send_to_page(link, kMessage);
  EXPECT_EQ(link.failed(), 1u);
  EXPECT_FALSE(page_link_is_ready(link));
  send_to_page(link, kMessage);
  EXPECT_EQ(sink->messages().size(), 2u);  // nothing more reached the sink

  // The next ndi_start brings messages back; a second refusal, of a
  // picture, detaches the channel the same way and is not logged.
  link.attach({4});
  EXPECT_TRUE(page_link_is_ready(link));
  send_picture_to_page(link, kMessage);
  EXPECT_EQ(link.failed(), 2u);
  EXPECT_FALSE(page_link_is_ready(link));
  const std::string text = log_text();
  const std::string line = "the page's frame channel refused a frame; dropping it until the page asks again\n";
  EXPECT_NE(text.find(line), std::string::npos);
  EXPECT_EQ(text.find(line), text.rfind(line));

  const auto messages = sink->messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].channel, core::PageChannelId{3});
  EXPECT_EQ(messages[0].bytes, kMessage);
  EXPECT_EQ(messages[2].channel, core::PageChannelId{4});
  // A level goes in order; a picture as the newest of the stream its tag names.
  EXPECT_EQ(messages[0].picture_of, std::nullopt);
  EXPECT_EQ(messages[2].picture_of, std::optional<std::uint8_t>(8));
}

}  // namespace
}  // namespace tavrin::ndi
