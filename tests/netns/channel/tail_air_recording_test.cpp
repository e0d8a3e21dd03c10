// A Tail Air's recording switch reaches the real oscdump at the camera's
// fixed OSC port, in a private network holding only loopback.
#include "channel/planning/action_executor.hpp"
#include "peers/visca_camera.hpp"
#include "support/child_process.hpp"
#include "support/private_network.hpp"
#include "transport/osc/osc_link.hpp"
#include "transport/visca/visca_link.hpp"
#include "unit/channel/channel_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace tavrin::channel {
namespace {

using namespace std::chrono_literals;

TEST(TailAirRecording, OneOscMessageAndNoPublication) {
  tavrin::test::PrivateNetwork network;  // before any thread starts
  desk::ChannelConfig config;
  config.protocolKind = desk::ProtocolKind::ObsbotTailAir;
  config.host = "127.0.0.1";
  test::ChannelFixture channel(config);
  tavrin::test::ViscaCamera camera(tavrin::test::ViscaCamera::Transport::EncapsulatedUdp);
  const bool linked =
      channel.run([](std::shared_ptr<ChannelRuntime> runtime, std::uint16_t port) -> boost::asio::awaitable<bool> {
        auto link = co_await transport::open_visca_link("127.0.0.1", port, desk::ProtocolKind::ObsbotTailAir,
                                                        desk::ViscaTransport::EncapsulatedUDP);
        auto osc = co_await transport::open_osc_link("127.0.0.1");
        if (!link || !osc) co_return false;
        (*link)->attach_osc_link(std::move(*osc));
        runtime->visca_link = std::move(*link);
        co_return true;
      }(channel.runtime(), camera.port()));
  ASSERT_TRUE(linked);
  // oscdump starts only once both links exist, listening on 57110, the port the OSC link sends to.
  tavrin::test::Child oscdump({"oscdump", "-L", "57110"});

  // oscdump may not be listening yet: switch until it prints.
  std::optional<std::string> printed;
  // At most 50 rounds of 100 ms, about 5 s, each repeating the same switch to recording on.
  for (int attempt = 0; attempt < 50 && !printed; ++attempt) {
    channel.run(execute_action(channel.runtime(), Action{ActionType::SetRecording, true}));
    printed = oscdump.line(100ms);
  }
  ASSERT_TRUE(printed.has_value());
  EXPECT_TRUE(printed->ends_with(" /OBSBOT/Camera/TailAir/SetRecording i 1")) << *printed;
  EXPECT_TRUE(channel.state().isRecording);
  EXPECT_TRUE(channel.published().empty()) << "the stored value shows with the next publication";
  EXPECT_TRUE(camera.packets().empty()) << "no VISCA record command";

  // The link is dropped inside the channel before the test ends, since the camera, declared after
  // the fixture, is destroyed before it.
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->visca_link.reset();
    co_return;
  }(channel.runtime()));
}

}  // namespace
}  // namespace tavrin::channel
