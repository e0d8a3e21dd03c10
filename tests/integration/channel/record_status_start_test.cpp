// A Tail 2 channel's record-status task: started into its slot, following the
// camera, and stopped by a disconnect or a new start.
#include "channel/readings/record_status_task.hpp"
#include "channel/runtime/channel_session.hpp"
#include "peers/tail2_camera.hpp"
#include "support/eventually.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;
using test::ChannelFixture;
using tavrin::test::Tail2Camera;

TEST(RecordStatusStart, TheTaskFollowsTheCameraUntilReplacedOrDisconnected) {
  Tail2Camera camera;
  ChannelFixture channel;
  channel.run(start_record_status_task(channel.runtime(), camera.host()));
  ASSERT_TRUE(camera.wait_for([&] { return camera.sockets_opened() == 1; }));
  camera.send(R"({"rec": true, "rec_time": 9})");
  EXPECT_TRUE(tavrin::test::eventually(
      [&] {
        const auto published = channel.published();
        return !published.empty() && published.back().isRecording && published.back().recordSeconds == 9;
      },
      20s));

  channel.run(start_record_status_task(channel.runtime(), camera.host()));
  EXPECT_TRUE(tavrin::test::eventually([&] { return camera.sockets_opened() == 2 && camera.sockets_open() == 1; }, 20s));

  // The disconnect returns once the task has ended: it holds the channel no more.
  channel.run(disconnect_channel_session(channel.runtime()));
  EXPECT_EQ(channel.runtime().use_count(), 1);
  EXPECT_TRUE(tavrin::test::eventually([&] { return camera.sockets_open() == 0; }, 20s));
}

}  // namespace
}  // namespace tavrin::channel
