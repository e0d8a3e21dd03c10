// A channel whose ONVIF session has connected to a stand-in device on
// loopback, and the operations the device received after the connect.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "channel/runtime/channel_runtime.hpp"
#include "integration/channel/executor_channel.hpp"
#include "peers/onvif_device.hpp"
#include "transport/onvif/onvif_session.hpp"
#include "unit/channel/channel_fixture.hpp"

namespace tavrin::channel::test {

// A channel whose ONVIF session has found the stand-in device's services.
struct OnvifChannel : ChannelFixture {
  explicit OnvifChannel(transport::OnvifRequestTiming timing = {}) : ChannelFixture({}, 2) {
    set_protocol_kind(*this, desk::ProtocolKind::Onvif);
    for (const char* operation : {"SetImagingSettings", "ContinuousMove", "Stop", "AbsoluteMove", "GotoHomePosition",
                                  "GotoPreset", "SetPreset", "RemovePreset"})
      device.answer(operation,
                    {.body = tavrin::test::OnvifDevice::envelope("<" + std::string(operation) + "Response/>")});
    const bool connected =
        run([](std::shared_ptr<ChannelRuntime> runtime, std::uint16_t port,
               transport::OnvifRequestTiming timing) -> boost::asio::awaitable<bool> {
          auto session = std::make_shared<transport::OnvifSession>("127.0.0.1", port, timing);
          if (!co_await transport::onvif_connect(*session)) co_return false;
          runtime->onvif_session = std::move(session);
          co_return true;
        }(runtime(), device.port(), timing));
    EXPECT_TRUE(connected);
    connect_requests = device.requests().size();
  }

  // The operations and bodies the actions sent, after the connect's.
  std::vector<tavrin::test::OnvifDevice::Received> sent() const {
    const auto all = device.requests();
    return {all.begin() + static_cast<std::ptrdiff_t>(connect_requests), all.end()};
  }

  tavrin::test::OnvifDevice device;
  std::size_t connect_requests = 0;
};

}  // namespace tavrin::channel::test
