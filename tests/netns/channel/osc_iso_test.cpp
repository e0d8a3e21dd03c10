// The ISO of an OBSBOT camera reaches the real oscdump, at its fixed camera
// port in a private network holding only loopback.
#include "channel/sequences/exposure_sequences.hpp"
#include "core/timeout.hpp"
#include "integration/channel/visca_channel.hpp"
#include "support/child_process.hpp"
#include "support/private_network.hpp"
#include "transport/osc/osc_link.hpp"

#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace tavrin::channel::test {
namespace {

using tavrin::test::Child;

// Gives the channel's VISCA link an OSC link, as the session does for the
// OBSBOT kinds, and waits until oscdump prints what it receives.
void carry_osc_to_oscdump(ViscaChannel& channel, Child& oscdump) {
  auto opened = channel.run([]() -> boost::asio::awaitable<std::optional<core::Result<transport::OscLink>>> {
    co_return co_await transport::open_osc_link("127.0.0.1");
  }());
  ASSERT_TRUE(opened->has_value()) << opened->error();
  auto link = channel.run([](std::shared_ptr<ChannelRuntime> runtime)
                              -> boost::asio::awaitable<std::shared_ptr<transport::ViscaLink>> {
    co_return runtime->visca_link;
  }(channel.runtime()));
  link->attach_osc_link(std::move(**opened));
  // oscdump may not be listening yet: send until it prints.
  const transport::OscMessage probe{"/probe", {1}};
  std::optional<std::string> printed;
  for (int attempt = 0; attempt < 50 && !printed; ++attempt) {
    link->send_osc(probe);
    printed = oscdump.line(100ms);
  }
  ASSERT_TRUE(printed.has_value());
  while (oscdump.line(200ms)) {
  }
}

// A channel whose OSC link reaches oscdump, in a private network.
struct OscdumpChannel {
  explicit OscdumpChannel(ChannelTiming timing) : channel(timing) { carry_osc_to_oscdump(channel, oscdump); }

  tavrin::test::PrivateNetwork network;
  ViscaChannel channel;
  Child oscdump{{"oscdump", "-L", "57110"}};
};

TEST(OscIso, ARunOfRequestsSendsOneMessageWithTheLastIso) {
  ChannelTiming timing = scaled_timing();
  timing.send.requery_after_send = 30s;  // still pending when the test looks
  OscdumpChannel rig(timing);
  auto& channel = rig.channel;
  auto& oscdump = rig.oscdump;

  for (const std::int32_t iso : {400, 640, 800}) channel.run(apply_iso(channel.runtime(), iso));

  const auto message = oscdump.line(2s);
  ASSERT_TRUE(message.has_value());
  EXPECT_TRUE(message->ends_with(" /OBSBOT/WebCam/General/SetISO i 800")) << *message;
  EXPECT_FALSE(oscdump.line(500ms).has_value()) << "a second ISO message";
  EXPECT_EQ(channel.state().iso, 800);
  EXPECT_FALSE(channel.read_field(&ChannelRuntime::iso_stepping));
  // The gain is read back later, as after any send.
  EXPECT_TRUE(channel.reading_control().suppressed.contains(transport::ViscaInquiryKind::Gain));
  EXPECT_EQ(channel.pending_requeries(), 1u);
  EXPECT_TRUE(channel.camera.packets().empty()) << "no gain steps for an OBSBOT camera";
}

TEST(OscIso, ADisconnectDropsThePendingMessage) {
  ChannelTiming timing = scaled_timing();
  timing.sequences.osc_iso_delay = 1s;  // longer than the disconnect can take
  OscdumpChannel rig(timing);

  rig.channel.run(apply_iso(rig.channel.runtime(), 1600));
  rig.channel.run(disconnect_channel_session(rig.channel.runtime()));
  EXPECT_FALSE(rig.oscdump.line(1500ms).has_value());
}

// A session task that, once aborted, takes `lag` to end, as one finishing
// what it was doing.
boost::asio::awaitable<void> slow_to_end(std::chrono::milliseconds lag) {
  try {
    co_await core::sleep_for(std::chrono::hours(1));
  } catch (const boost::system::system_error&) {
  }
  co_await boost::asio::this_coro::reset_cancellation_state();
  co_await core::sleep_for(lag);
}

TEST(OscIso, AnIsoThatCameWhileADisconnectWaitedSendsNothingOnceOffline) {
  ChannelTiming timing = scaled_timing();
  timing.sequences.osc_iso_delay = 2s;  // due well after the disconnect has ended
  OscdumpChannel rig(timing);
  auto& channel = rig.channel;
  channel.run([](std::shared_ptr<ChannelRuntime> runtime) -> boost::asio::awaitable<void> {
    runtime->session_tasks->spawn(runtime->strand, slow_to_end(400ms));
    co_return;
  }(channel.runtime()));

  // The ISO enters the strand while the disconnect waits for the slow task.
  auto disconnecting = channel.start(disconnect_channel_session(channel.runtime()));
  auto iso = channel.start(apply_iso(channel.runtime(), 1600));
  ASSERT_EQ(disconnecting.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(iso.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(channel.state().status, ChannelStatus::Offline);
  EXPECT_FALSE(rig.oscdump.line(2500ms).has_value()) << "an ISO message after the channel went offline";
}

}  // namespace
}  // namespace tavrin::channel::test
