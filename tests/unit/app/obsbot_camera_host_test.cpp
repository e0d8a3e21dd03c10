// The camera feature gate: which desk channels have a Tail 2 to talk to.
#include "app/obsbot_camera_host.hpp"
#include "support/command_app.hpp"

#include <gtest/gtest.h>

namespace tavrin::app {
namespace {

using desk::ProtocolKind;

TEST(ObsbotCameraHost, OnlyAnEnabledTail2WithAHostPasses) {
  struct Case {
    const char* what;
    std::string host;
    bool enabled;
    ProtocolKind kind;
    std::size_t index;
    std::optional<std::string> expected;
  };
  // Every desk channel gets the same fields, so the index and those fields decide alone. Blanks
  // around the host are trimmed and a port is kept. A blank host, a disabled channel, another
  // protocol kind or index 8, beyond the eight channels, gives nothing.
  const Case cases[] = {
      {"blanks around the host", " \t10.0.0.5 ", true, ProtocolKind::ObsbotTail2, 3, "10.0.0.5"},
      {"a host with a port", "cam.local:8080", true, ProtocolKind::ObsbotTail2, 0, "cam.local:8080"},
      {"a blank host", " \t ", true, ProtocolKind::ObsbotTail2, 3, std::nullopt},
      {"a disabled channel", "10.0.0.5", false, ProtocolKind::ObsbotTail2, 3, std::nullopt},
      {"another kind", "10.0.0.5", true, ProtocolKind::ObsbotTailAir, 3, std::nullopt},
      {"index 8", "10.0.0.5", true, ProtocolKind::ObsbotTail2, 8, std::nullopt},
  };
  test::CommandApp app;
  // The command app is started before run executes coroutines against its state.
  app.start();
  for (const Case& c : cases) {
    // The case is passed as a by-value parameter, so it lives in the coroutine frame instead of
    // being a reference to the loop variable.
    const auto host = app.run([](AppState& state, Case c) -> boost::asio::awaitable<std::optional<std::string>> {
      {
        // Only the desk changes: the channel runtimes stay offline.
        auto desk = co_await state.desk.lock();
        for (auto& channel : desk->channels) {
          channel.host = c.host;
          channel.isEnabled = c.enabled;
          channel.protocolKind = c.kind;
        }
      }
      // The desk guard has already gone out of scope, so the lock is released before
      // obsbot_camera_host reads the same state.
      co_return co_await obsbot_camera_host(state, c.index);
    }(app.state(), c));
    EXPECT_EQ(host, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace tavrin::app
