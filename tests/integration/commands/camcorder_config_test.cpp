// apply_configs on a camcorder channel whose session runs against a stand-in
// camcorder on loopback.
#include "integration/channel/channel_camera_fixture.hpp"
#include "peers/hcrop_camera.hpp"
#include "support/command_app.hpp"
#include "support/eventually.hpp"
#include "transport/hcrop/hcrop_auth.hpp"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

TEST(CamcorderConfig, ANewPasswordKeepsTheSessionAndTheNextLogInUsesIt) {
  test::HcropCameraOptions options;  // logs "op" in with "secret"
  // Every polled setting answered: the session stays, and its rounds are quick.
  options.answers.insert({{"Irs:?", "2400"}, {"AIrsSw:?", "Off"}, {"WBalSel:?", "VAR"}, {"RGain:?", "0"},
                          {"BGain:?", "0"}, {"MPed:?", "0"}, {"AFcSw:?", "On"}, {"NdFil:?", "1/4"}});
  test::HcropCamera camera(options);
  test::CommandApp app;
  app.write_desk_json(R"({"channels":[{"id":1,"protocolKind":"panasonicHcRop","host":"127.0.0.1","port":)" +
                      std::to_string(camera.port()) + R"(,"isEnabled":true,"username":"op","password":"secret"}]})");
  app.start({"tavrin"}, channel::test::quick_channel_timing());
  const auto controls_after = [&camera](std::size_t seen) {
    return test::eventually([&] { return camera.camctls().size() >= seen + 20; });
  };
  ASSERT_TRUE(controls_after(0));

  json channels = app.ok("get_desk")["channels"];
  channels[0]["password"] = "fresh";
  app.ok("apply_configs", {{"configs", channels}});
  EXPECT_EQ(app.runtime_config(0).password, "fresh");
  // The session goes on polling on its first connection, logged in once.
  ASSERT_TRUE(controls_after(camera.camctls().size()));
  EXPECT_EQ(camera.connections(), 1);
  EXPECT_EQ(camera.login_answers().size(), 1u);

  // Once the camera drops it, the session opens again with the new password.
  camera.drop_connections();
  ASSERT_TRUE(test::eventually([&] { return camera.login_answers().size() >= 2; }));
  const transport::HcropChallenge challenge{options.nonce, *options.realm};
  EXPECT_EQ(camera.login_answers()[1], transport::hcrop_auth_digest("op", "fresh", challenge));
}

}  // namespace
}  // namespace tavrin::commands
