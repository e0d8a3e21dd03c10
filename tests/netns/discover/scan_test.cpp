// Whole scans inside network namespaces made for the test: the scanner in one,
// the stand-in devices on the other side of a veth pair at their fixed ports.
// Nothing here reaches the host's own networks.
#include "app/app_state.hpp"
#include "app/dispatcher.hpp"
#include "commands/register_commands.hpp"
#include "core/runtime.hpp"
#include "discover/ipv4_text.hpp"
#include "discover/ws_discovery_probe.hpp"
#include "peers/hcrop_camera.hpp"
#include "peers/http_peer.hpp"
#include "peers/visca_camera.hpp"
#include "peers/wsdiscovery_responder.hpp"
#include "support/hex.hpp"
#include "support/netns.hpp"
#include "support/private_network.hpp"
#include "support/recording_shell.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>

namespace tavrin::discover {
namespace {

using namespace std::chrono_literals;
using test::NetnsPair;
using test::ViscaCamera;
using test::WsDiscoveryResponder;
using Clock = std::chrono::steady_clock;

const std::string kScanner = NetnsPair::first_address;  // 10.250.0.1/24
const std::string kCamera = NetnsPair::second_address;  // 10.250.0.2
const std::string kOther = NetnsPair::extra_address;    // 10.250.0.3
const auto kVersionInquiry = test::hex_bytes("81 09 00 02 FF");

// Calls a command through the dispatcher with the shared state registered,
// and waits for its one reply.
core::Result<std::string> invoke(const std::string& command, nlohmann::json args, bool register_state = true) {
  // Each call builds its own runtime, registry and dispatcher, so calls share nothing. Without
  // `register_state` no AppState exists, which is the case the early-call check relies on.
  core::Runtime runtime;
  app::AppHandle handle{std::make_shared<test::RecordingShell>(), &runtime, std::make_shared<app::StateRegistry>()};
  if (register_state) {
    // The state's own handle needs no registry here (and holding it would keep both alive).
    app::AppHandle state_handle = handle;
    state_handle.states.reset();
    handle.states->put(std::make_shared<app::AppState>(app::AppState::Inputs{state_handle}));
  }
  app::Dispatcher dispatcher(handle);
  commands::register_commands(dispatcher);
  // The callback keeps a copy of the shared promise, so the promise lives as long as the
  // dispatcher holds the callback.
  auto reply = std::make_shared<std::promise<core::Result<std::string>>>();
  auto answered = reply->get_future();
  auto reply_to = [reply](core::Result<std::string> r) { reply->set_value(std::move(r)); };
  EXPECT_TRUE(dispatcher.dispatch({command, app::read_command_args(args.dump()), std::move(reply_to)}));
  // After 60 s the whole process aborts instead of hanging on a reply that never comes.
  if (answered.wait_for(60s) != std::future_status::ready) {
    std::fputs("the command did not answer\n", stderr);
    std::abort();
  }
  return answered.get();
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    pair_ = NetnsPair::create(why_not);
    if (!pair_) GTEST_SKIP() << why_not;
  }

  // Runs `body` where the devices live.
  void on_device_side(const std::function<void()>& body) { ASSERT_TRUE(test::run_in_netns(pair_->second(), body)); }
  // Runs `body` where the scanner lives.
  void on_scanner_side(const std::function<void()>& body) { ASSERT_TRUE(test::run_in_netns(pair_->first(), body)); }

  // Runs the command in the scanner's namespace. The reply stays the "not run" failure if the body
  // never ran there.
  core::Result<std::string> discover(nlohmann::json args) {
    core::Result<std::string> reply = core::fail("not run");
    on_scanner_side([&] { reply = invoke("discover_cameras", std::move(args)); });
    return reply;
  }

  std::unique_ptr<NetnsPair> pair_;
  // Devices end before the namespaces do.
  std::vector<std::shared_ptr<void>> devices_;

  // Constructs the device in whichever namespace the calling thread is in, so the device's sockets
  // bind there. The reference stays valid while devices_ holds the device.
  template <typename Device, typename... Args>
  Device& add(Args&&... args) {
    auto device = std::make_shared<Device>(std::forward<Args>(args)...);
    devices_.push_back(device);
    return *device;
  }

  void TearDown() override { devices_.clear(); }
};

// Only setting_info answers, with a name padded by spaces and model tail2. The scan reports the
// name trimmed to "Stage Left" and the kind as obsbotTail2. Every other path gets 404.
test::HttpPeerReply obsbot_answers(const test::HttpPeerRequest& request) {
  if (request.target == "/camera/sdk/setting_info") {
    return test::play({R"({"dev_name":" Stage Left ","model":"tail2"})"}, {{"Content-Type", "application/json"}});
  }
  return test::play({"", 404}, {});
}

// Answering this query with "p1" is what makes the host appear as panasonicAW.
test::HttpPeerReply aw_answers(const test::HttpPeerRequest& request) {
  if (request.target == "/cgi-bin/aw_ptz?cmd=%23O&res=1") return test::play({"p1"}, {});
  return test::play({"", 404}, {});
}

TEST_F(ScanTest, FindsAnObsbotCameraThatAlsoSpeaksRawVisca) {
  on_device_side([&] {
    add<test::HttpPeer>(obsbot_answers, kCamera, 80);
    auto& visca = add<ViscaCamera>(ViscaCamera::Transport::RawTcp, kCamera, 5678);
    visca.set_inquiry_answer(kVersionInquiry, test::hex_bytes("00 01 05 1D 01 00 02"));
  });
  const auto started = Clock::now();
  const auto reply = discover({{"skip", nlohmann::json::array()}});
  const auto took = std::chrono::duration<double>(Clock::now() - started).count();
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply,
            R"({"found":[{"host":"10.250.0.2","name":"Stage Left","matches":[)"
            R"({"kind":"obsbotTail2","port":52381,"viscaTransport":"encapsulatedUDP","detail":"OBSBOT Tail 2"},)"
            R"({"kind":"genericVisca","port":5678,"viscaTransport":"rawTCP","detail":"Sony-compatible VISCA over TCP"}]}],)"
            R"("scanned":253,"networks":["10.250.0.0/24"]})");
  // A /24 with 251 silent addresses; the figure is for the record, not a limit.
  RecordProperty("scan_seconds", std::to_string(took));
  std::printf("full /24 scan, 251 silent hosts: %.2f s\n", took);
}

TEST_F(ScanTest, SkippedHostsAreNeitherProbedNorReported) {
  auto* http = static_cast<test::HttpPeer*>(nullptr);
  on_device_side([&] { http = &add<test::HttpPeer>(obsbot_answers, kCamera, 80); });
  // Only the padded camera address removes a host: scanned drops from 253 to 252. The hostname and
  // the zero-padded form of .3 remove none.
  const auto reply = discover({{"skip", {" 10.250.0.2 ", "camera.local", "10.250.000.3"}}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, R"({"found":[],"scanned":252,"networks":["10.250.0.0/24"]})");
  EXPECT_TRUE(http->requests().empty());
}

// Per host, matches come in a fixed order: HC ROP, then VISCA, then ONVIF for 10.250.0.3. The name
// "Cam 1" comes from the percent-encoded scope. The AW host has no name, so it shows "".
TEST_F(ScanTest, MergesProtocolsPerHostBestFirstAndDropsOwnAndSkippedAnswers) {
  const auto onvif = WsDiscoveryResponder::probe_matches(
      {{.xaddrs = "http://" + kOther + ":8080/onvif/device_service",
        .scopes = "onvif://www.onvif.org/hardware/HC-X2 onvif://www.onvif.org/name/Cam%201"}});
  on_device_side([&] {
    add<test::HttpPeer>(aw_answers, kCamera, 80);
    auto& visca = add<ViscaCamera>(ViscaCamera::Transport::EncapsulatedUdp, kOther, 52381);
    visca.set_inquiry_answer(kVersionInquiry, test::hex_bytes("00 20 05 1D 01 00 02"));
    add<test::HcropCamera>(test::HcropCameraOptions{.address = kOther, .port = 49152});
    add<WsDiscoveryResponder>(test::WsDiscoveryResponderOptions{kOther, kOther, {onvif}});
  });
  // The scanner's own machine answering WS-Discovery is left out.
  on_scanner_side([&] {
    // This responder runs in the scanner's own namespace and gives the same answer; it must not
    // add a second entry for 10.250.0.3.
    add<WsDiscoveryResponder>(test::WsDiscoveryResponderOptions{kScanner, kScanner, {onvif}});
  });

  auto reply = discover({{"skip", nlohmann::json::array()}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply,
            R"({"found":[)"
            R"({"host":"10.250.0.2","name":"","matches":[)"
            R"({"kind":"panasonicAW","port":80,"viscaTransport":"encapsulatedUDP","detail":"Panasonic AW"}]},)"
            R"({"host":"10.250.0.3","name":"Cam 1","matches":[)"
            R"j({"kind":"panasonicHcRop","port":49152,"viscaTransport":"encapsulatedUDP","detail":"Panasonic camcorder (HC ROP)"},)j"
            R"({"kind":"genericVisca","port":52381,"viscaTransport":"encapsulatedUDP","detail":"VISCA"},)"
            R"({"kind":"onvif","port":8080,"viscaTransport":"encapsulatedUDP","detail":"ONVIF"}]}],)"
            R"("scanned":253,"networks":["10.250.0.0/24"]})");

  // Skipped, the host stays out although it answers WS-Discovery.
  reply = discover({{"skip", {"10.250.0.3"}}});
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply,
            R"({"found":[)"
            R"({"host":"10.250.0.2","name":"","matches":[)"
            R"({"kind":"panasonicAW","port":80,"viscaTransport":"encapsulatedUDP","detail":"Panasonic AW"}]}],)"
            R"("scanned":252,"networks":["10.250.0.0/24"]})");
}

TEST_F(ScanTest, WsDiscoverySendsTheProbeTwiceAndReadsTheAnswers) {
  const auto answer = WsDiscoveryResponder::probe_matches(
      {{.xaddrs = "http://10.77.0.5:8080/onvif/device_service", .scopes = "onvif://www.onvif.org/name/Cam%201"}});
  WsDiscoveryResponder* responder = nullptr;
  on_device_side([&] {
    // Each probe gets one valid answer and one unparsable one; the unparsable answer adds no hit.
    responder = &add<WsDiscoveryResponder>(test::WsDiscoveryResponderOptions{kCamera, kOther, {answer, "not xml at all"}});
  });
  std::vector<ProbeHit> hits;
  on_scanner_side([&] {
    core::Runtime runtime;
    hits = test::run_async(runtime.executor(), ws_discovery_probe(parse_ipv4(kScanner).value()));
  });

  const auto probes = responder->probes();
  ASSERT_EQ(probes.size(), 2u);
  // The exact size pins the probe's text, and both sends must be identical, from the same source,
  // at least 200 ms apart.
  EXPECT_EQ(probes[0].bytes.size(), 630u);
  EXPECT_EQ(probes[0].bytes, probes[1].bytes);
  EXPECT_EQ(probes[0].from, probes[1].from);
  EXPECT_EQ(probes[0].from.rfind(kScanner + ":", 0), 0u);
  EXPECT_GE(probes[1].at - probes[0].at, 200ms);
  EXPECT_NE(probes[0].bytes.find("<d:Types>dn:NetworkVideoTransmitter</d:Types>"), std::string::npos);

  // Both probes answered: two identical hits about the address the answers came from.
  const auto expected = make_onvif_hit(parse_ipv4(kOther).value(), 8080, "Cam 1");
  EXPECT_EQ(hits, (std::vector<ProbeHit>{expected, expected}));
}

// Three failures: the skip key is missing, the array holds a number, and the state is not
// registered.
TEST_F(ScanTest, ArgumentsAreReadBeforeAnyScan) {
  on_scanner_side([&] {
    EXPECT_EQ(invoke("discover_cameras", nlohmann::json::object()),
              core::Result<std::string>(core::fail(
                  "invalid args `skip` for command `discover_cameras`: command discover_cameras missing required key skip")));
    const auto wrong = invoke("discover_cameras", {{"skip", {"10.0.0.1", 7}}});
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().rfind("invalid args `skip` for command `discover_cameras`: invalid type: ", 0), 0u)
        << wrong.error();
    const auto early = invoke("discover_cameras", {{"skip", nlohmann::json::array()}}, /*register_state=*/false);
    ASSERT_FALSE(early);
    EXPECT_NE(early.error().find("discover_cameras"), std::string::npos) << early.error();
  });
}

// Without the namespace pair there is only loopback, so nothing is scanned and no network is
// listed.
TEST(ScanWithoutInterfaces, RepliesWithAnEmptyCompactResult) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces";
  test::PrivateNetwork network;  // loopback only
  EXPECT_EQ(invoke("discover_cameras", {{"skip", nlohmann::json::array()}}),
            core::Result<std::string>(R"({"found":[],"scanned":0,"networks":[]})"));
}

}  // namespace
}  // namespace tavrin::discover
