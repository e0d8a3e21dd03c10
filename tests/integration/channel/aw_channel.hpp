// A channel whose AW target reaches a stand-in AW camera on loopback, and the
// commands the camera received.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "channel/runtime/channel_runtime.hpp"
#include "integration/channel/executor_channel.hpp"
#include "peers/aw_camera.hpp"
#include "transport/aw/aw_command.hpp"
#include "unit/channel/channel_fixture.hpp"

namespace tavrin::channel::test {

using namespace std::chrono_literals;

struct AwChannel : ChannelFixture {
  explicit AwChannel(desk::ProtocolKind kind = desk::ProtocolKind::PanasonicAW, bool legacy = false)
      : ChannelFixture({}, 2, timing()) {
    set_protocol_kind(*this, kind);
    write_field(&ChannelRuntime::aw_legacy, legacy);
    run([](std::shared_ptr<ChannelRuntime> runtime, std::uint16_t port) -> boost::asio::awaitable<void> {
      runtime->aw_target = std::make_shared<transport::AwTarget>("127.0.0.1", port);
      co_return;
    }(runtime(), camera.port()));
  }

  static ChannelTiming timing() {
    ChannelTiming timing;
    timing.aw.send_spacing = 1ms;
    timing.send.aw_focus_stop = 10ms;
    return timing;
  }

  // The command of each request, as sent ("%23P20", "OAW:5").
  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const auto& target : camera.targets()) {
      const auto start = target.find("?cmd=") + 5;
      out.push_back(target.substr(start, target.rfind("&res=1") - start));
    }
    return out;
  }

  tavrin::test::AwCamera camera;
};

}  // namespace tavrin::channel::test
