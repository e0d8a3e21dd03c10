// A Tail 2 setting's PUT, built now and sent when it is awaited.
#include "camera/stream_settings_put.hpp"

#include "core/runtime.hpp"
#include "peers/tail2_camera.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavrin::camera {
namespace {

TEST(StreamSettingsPut, ARequestAwaitedAfterItsCallEndedSendsItsBody) {
  test::Tail2Camera camera;
  const net::HttpClient client;
  core::Runtime runtime{2};
  const auto sent = test::run_async(
      runtime.executor(),
      [](const net::HttpClient& client, std::string host) -> boost::asio::awaitable<core::Result<void>> {
        // Each call's arguments are gone by the time its request is awaited.
        auto stream = put_stream_setting(client, host, "control", nlohmann::json{{"control", "off"}});
        auto record = put_record_setting(client, host, "encoder", nlohmann::json{{"encoder", "h265"}});
        if (auto put = co_await std::move(stream); !put) co_return put;
        co_return co_await std::move(record);
      }(client, camera.host()));
  ASSERT_TRUE(sent) << sent.error();
  std::vector<std::string> puts;
  for (const auto& request : camera.requests())
    if (request.method == "PUT") puts.push_back(request.target + " " + request.body);
  EXPECT_EQ(puts, (std::vector<std::string>{R"(/camera/sdk/ndi-rtsp-srt/control {"control":"off"})",
                                            R"(/camera/sdk/record/encoder {"encoder":"h265"})"}));
}

}  // namespace
}  // namespace tavrin::camera
