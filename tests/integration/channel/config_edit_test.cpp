// A desk edit that reaches a channel while its poll pass runs.
#include "channel/channel.hpp"
#include "channel/planning/store_steps.hpp"
#include "channel/visca/visca_poll.hpp"
#include "integration/channel/visca_channel.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel::test {
namespace {

TEST(ConfigEdit, AnEditDuringAPollPassIsKept) {
  ViscaChannel channel;
  // Each inquiry answered late, so that the pass is still going when the
  // edit comes.
  channel.camera.answer_rest(ViscaCamera::Answer::late(30ms));
  auto pass = channel.start([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    co_await poll_visca_readings(std::move(runtime), false);
  }(channel.runtime()));
  ASSERT_TRUE(channel.camera.wait_for_packets(1));

  ConfigEdit rename = [](desk::ChannelConfig& config) { config.name = "Stage left"; };
  const ConfigChange change = channel.run(post_config_edit(channel.runtime(), std::move(rename)));
  EXPECT_EQ(change.before.name, desk::ChannelConfig{}.name);
  EXPECT_EQ(change.after.name, "Stage left");

  ASSERT_EQ(pass.wait_for(30s), std::future_status::ready);
  pass.get();
  ASSERT_GT(channel.camera.packets().size(), 1u) << "the pass went on after the edit";
  EXPECT_EQ(channel.run(read_channel_config(channel.runtime())).name, "Stage left");
}

}  // namespace
}  // namespace tavrin::channel::test
