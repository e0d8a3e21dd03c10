// OSC to the real oscdump at its fixed camera port, and host names from a
// hosts file of the test's own, each in a private network holding only
// loopback.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "core/runtime.hpp"
#include "support/child_process.hpp"
#include "support/private_network.hpp"
#include "support/run_async.hpp"
#include "transport/osc/osc_link.hpp"
#include "net/resolve.hpp"

namespace tavrin::transport {
namespace {

using namespace std::chrono_literals;

// Opens the link on the runtime; the optional lets the result cross a future.
std::optional<core::Result<OscLink>> open_on(core::Runtime& runtime, std::string host) {
  return test::run_async(runtime.executor(),
                         [](std::string host) -> boost::asio::awaitable<std::optional<core::Result<OscLink>>> {
                           co_return co_await open_osc_link(host);
                         }(std::move(host)));
}

using test::Child;

TEST(OscLinkToOscdump, TheIsoMessageArrivesAsOscdumpReadsIt) {
  test::PrivateNetwork network;
  core::Runtime runtime(1);
  Child oscdump({"oscdump", "-L", "57110"});

  auto opened = open_on(runtime, " 127.0.0.1 ");
  ASSERT_TRUE(opened->has_value()) << opened->error();
  auto& link = *opened;
  const OscMessage iso{std::string(kOscWebCamGeneralPrefix) + std::string(kOscSetIso), {800}};
  ASSERT_EQ(encode_osc_message(iso).size(), 40u);
  // oscdump may not be listening yet: send until it prints.
  std::optional<std::string> printed;
  for (int attempt = 0; attempt < 50 && !printed; ++attempt) {
    send_osc_message(*link, iso);  // refused while oscdump is not listening yet
    printed = oscdump.line(100ms);
  }
  ASSERT_TRUE(printed.has_value());
  EXPECT_TRUE(printed->ends_with(" /OBSBOT/WebCam/General/SetISO i 800")) << *printed;

  const OscMessage recording{std::string(kOscTailAirPrefix) + std::string(kOscSetRecording), {1}};
  while (oscdump.line(200ms)) {
  }
  EXPECT_TRUE(send_osc_message(*link, recording));
  const auto second = oscdump.line(2s);
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(second->ends_with(" /OBSBOT/Camera/TailAir/SetRecording i 1")) << *second;
}

// oscdump listens on IPv4 only: a bare socket plays the IPv6 camera.
TEST(OscLink, ReachesIPv6Cameras) {
  test::PrivateNetwork network("::1 camera6.test\n");
  core::Runtime runtime(1);
  boost::asio::io_context context;
  boost::asio::ip::udp::socket camera(context, {boost::asio::ip::make_address("::1"), kOscCameraPort});
  auto opened = open_on(runtime, "camera6.test");
  ASSERT_TRUE(opened->has_value()) << opened->error();
  EXPECT_TRUE(send_osc_message(**opened, {"/abc", {-1}}));
  std::array<std::uint8_t, 64> datagram;
  const std::size_t size = camera.receive(boost::asio::buffer(datagram));
  EXPECT_EQ(std::vector<std::uint8_t>(datagram.begin(), datagram.begin() + size),
            encode_osc_message({"/abc", {-1}}));
}

TEST(CameraHostNames, ResolveToTheFirstIPv4AddressOrElseTheFirstIPv6One) {
  test::PrivateNetwork network(
      "::1 both.test\n"
      "127.0.0.9 both.test\n"
      "::1 six.test\n"
      "127.0.0.2 two.test\n"
      "127.0.0.3 two.test\n");
  core::Runtime runtime(1);
  auto resolve = [&](std::string host) {
    return test::run_async(runtime.executor(), net::resolve_camera_address(host, 52381));
  };
  const auto both = resolve("  both.test ");
  ASSERT_TRUE(both.has_value()) << both.error();
  EXPECT_EQ(both->ip.to_string(), "127.0.0.9");
  EXPECT_EQ(both->port, 52381);
  const auto six = resolve("six.test");
  ASSERT_TRUE(six.has_value()) << six.error();
  EXPECT_EQ(six->ip.to_string(), "::1");
  const auto two = resolve("two.test");
  ASSERT_TRUE(two.has_value()) << two.error();
  EXPECT_EQ(two->ip.to_string(), "127.0.0.2");
  // No name server can be reached here: the resolver's own text comes back.
  const auto unknown = resolve("nowhere.test");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_FALSE(unknown.error().empty());
  EXPECT_FALSE(unknown.error().starts_with("cannot resolve"));
}

}  // namespace
}  // namespace tavrin::transport
