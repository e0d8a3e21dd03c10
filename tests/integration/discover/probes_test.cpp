// The single probes against stand-in devices on loopback at free ports.
#include "core/runtime.hpp"
#include "discover/ipv4_text.hpp"
#include "discover/probe_host.hpp"
#include "peers/hcrop_camera.hpp"
#include "peers/http_peer.hpp"
#include "peers/visca_camera.hpp"
#include "support/hex.hpp"
#include "support/run_async.hpp"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

#include <map>
#include <thread>

namespace tavrin::discover {
namespace {

using namespace std::chrono_literals;
using test::CannedAnswer;
using test::hex_bytes;
using test::ViscaCamera;

// Every probe gets the address as a 32-bit number. value() throws if the text does not parse.
const std::uint32_t kLoopback = parse_ipv4("127.0.0.1").value();
const auto kVersionInquiry = hex_bytes("81 09 00 02 FF");

class ProbeTest : public ::testing::Test {
 protected:
  // 96 permits is more than any test here uses, so no probe waits, except in
  // EachProbeWaitsForAPermit, which swaps in a one-permit semaphore first.
  ProbePermits permits = std::make_shared<core::AsyncSemaphore>(96);
  core::Runtime runtime;

  // Runs the probe coroutine to completion on the runtime with default ScanTiming and returns its
  // optional hit.
  template <typename Probe>
  std::optional<ProbeHit> run(Probe probe, std::uint16_t port) {
    return test::run_async(runtime.executor(), probe(kLoopback, port, permits, ScanTiming{}));
  }
};

using Answers = std::map<std::string, CannedAnswer>;

// An HTTP device answering by request target; anything else gets 404.
class HttpDevice {
 public:
  // answers_ is declared before peer_, so it is already built when the handler, which reads it
  // through this, can first run.
  explicit HttpDevice(Answers answers)
      : answers_(std::move(answers)), peer_([this](const test::HttpPeerRequest& request) {
          auto found = answers_.find(request.target);
          // Any target without a canned answer gets an empty body with status 404.
          return test::play(found != answers_.end() ? found->second : CannedAnswer{"", 404}, {});
        }) {}
  std::uint16_t port() const { return peer_.port(); }
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& request : peer_.requests()) out.push_back(request.target);
    return out;
  }
  std::vector<test::HttpPeerRequest> requests() const { return peer_.requests(); }

 private:
  Answers answers_;
  test::HttpPeer peer_;
};

const std::string kInfo = "/camera/sdk/setting_info";
const std::string kPower = "/cgi-bin/aw_ptz?cmd=%23O&res=1";

// The device name comes back with its surrounding spaces removed. Only the info request is made,
// with no power query after it.
TEST_F(ProbeTest, ObsbotInformationAnswerGivesTheTrimmedNameAndNoAwQuery) {
  HttpDevice device(Answers{{kInfo, {R"({"dev_name":" Stage Left ","fw":"1.2"})"}}});
  const auto hit = run(probe_http, device.port());
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, make_obsbot_hit(kLoopback, "Stage Left"));
  ASSERT_EQ(device.targets(), std::vector<std::string>{kInfo});
  const auto request = device.requests().front();
  EXPECT_EQ(request.method, "GET");
  // No header other than Host and Connection may be sent.
  for (const auto& [name, value] : request.headers) {
    EXPECT_TRUE(name == "Host" || name == "Connection") << name;
  }
  EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(device.port()));
}

TEST_F(ProbeTest, AnythingButAStringDevNameLeadsToTheAwPowerQuery) {
  // Each case gives the info answer, the power answer, and whether an aw hit is expected.
  struct Case {
    CannedAnswer info;
    CannedAnswer power;
    bool aw;
  } cases[] = {
      {{R"({"dev_name":7})"}, {"p1"}, true},
      {{R"(["dev_name"])"}, {"\"P0\"\r\n"}, true},
      {{"<html>camera</html>"}, {"p1\n"}, true},
      {{"", 404}, {"p1"}, true},
      {{R"({"dev_name":"x"})", 301}, {"p1"}, true},  // a redirect is no answer
      {{"", 404}, {"p1", 404}, false},
      {{"", 404}, {"p1", 301}, false},
      {{"", 404}, {"er1"}, false},
      {{"", 404}, {"p10"}, false},
      {{"", 404}, {"on"}, false},
      {{"", 404}, {"p1", 200, 0ms, /*stall_body=*/true}, false},
  };
  // The first five rows show that a non-string dev_name, a non-object body, HTML, a 404 or a
  // redirect all fall through to the power query. The rest show that a 404 or 301 power answer,
  // the bodies er1, p10 and on, and a stalled body all give no hit.
  for (const auto& c : cases) {
    HttpDevice device(Answers{{kInfo, c.info}, {kPower, c.power}});
    const auto hit = run(probe_http, device.port());
    EXPECT_EQ(hit.has_value(), c.aw) << c.info.body << " / " << c.power.body;
    if (hit) {
      EXPECT_EQ(*hit, make_aw_hit(kLoopback));
    }
    // Both targets are asked in every case, in this order.
    EXPECT_EQ(device.targets(), (std::vector<std::string>{kInfo, kPower}));
  }
}

TEST_F(ProbeTest, SilentOrAbsentHttpServersGiveNoHit) {
  // Even with no reply to the info request, the probe still sends the power query.
  HttpDevice silent(Answers{{kInfo, {.silent = true}}, {kPower, {.silent = true}}});
  EXPECT_FALSE(run(probe_http, silent.port()));
  EXPECT_EQ(silent.targets().size(), 2u);

  // An acceptor that is bound and then closed leaves a loopback port with nobody listening. The
  // refused connection gives no hit.
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor closed(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto port = closed.local_endpoint().port();
  closed.close();
  EXPECT_FALSE(run(probe_http, port));
}

TEST_F(ProbeTest, ViscaOverIpVersionInquiry) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  // This answer makes the probe name the device as a Sony-compatible VISCA match.
  camera.set_inquiry_answer(kVersionInquiry, hex_bytes("00 01 05 1D 01 00 02"));
  EXPECT_EQ(run(probe_visca_udp, camera.port()), make_visca_udp_match(kLoopback, "Sony-compatible VISCA"));
  ASSERT_EQ(camera.received().size(), 1u);
  // The UDP wire form carries the inquiry bytes after a header.
  EXPECT_EQ(test::hex_text(camera.received()[0].wire), "01 10 00 05 00 00 00 01 81 09 00 02 FF");

  // This answer differs from the first only in its second byte, and the probe then gives the plain
  // VISCA name.
  camera.set_inquiry_answer(kVersionInquiry, hex_bytes("00 20 05 1D 01 00 02"));
  EXPECT_EQ(run(probe_visca_udp, camera.port()), make_visca_udp_match(kLoopback, "VISCA"));
}

TEST_F(ProbeTest, ViscaOverIpAnswersThatDoNotCount) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  camera.set_inquiry_answer(kVersionInquiry, hex_bytes("00 01 05 1D 01 00 02"));
  const ViscaCamera::Answer answers[] = {
      ViscaCamera::Answer::ack_only(),  // only the first datagram is examined
      ViscaCamera::Answer::error(0x02),
      ViscaCamera::Answer::silent(),
      ViscaCamera::Answer::exact({{hex_bytes("90 50 00 01 05 1D 01 00 02 FF"), 0ms, 0, 0x0301}}),
  };
  // Each answer is queued for the next probe in turn, and none of them may give a match.
  for (const auto& answer : answers) {
    camera.answer_next(answer);
    EXPECT_FALSE(run(probe_visca_udp, camera.port()));
  }
  // A raw reply without the header.
  ViscaCamera::Send bare{hex_bytes("90 50 00 01 05 1D 01 00 02 FF")};
  bare.bare = true;
  camera.answer_next(ViscaCamera::Answer::exact({bare}));
  EXPECT_FALSE(run(probe_visca_udp, camera.port()));

  // Nobody listening: the refusal ends the probe.
  boost::asio::io_context io;
  // A bound and then closed UDP socket gives a port with nobody listening.
  boost::asio::ip::udp::socket closed(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto port = closed.local_endpoint().port();
  closed.close();
  EXPECT_FALSE(run(probe_visca_udp, port));
}

TEST_F(ProbeTest, RawViscaOverTcpVersionInquiry) {
  ViscaCamera camera(ViscaCamera::Transport::RawTcp);
  camera.set_inquiry_answer(kVersionInquiry, hex_bytes("00 01 05 1D 01 00 02"));
  EXPECT_EQ(run(probe_visca_tcp, camera.port()), make_visca_tcp_hit(kLoopback, "Sony-compatible VISCA"));
  ASSERT_EQ(camera.received().size(), 1u);
  // Over raw TCP the inquiry goes out bare, with no header.
  EXPECT_EQ(test::hex_text(camera.received()[0].wire), "81 09 00 02 FF");

  // A completion split before its ninth byte: only the first read counts.
  camera.answer_next(ViscaCamera::Answer::exact(
      {{hex_bytes("90 50 00 01")}, {hex_bytes("05 1D 01 00 02 FF"), 50ms}}));
  EXPECT_FALSE(run(probe_visca_tcp, camera.port()));
  camera.answer_next(ViscaCamera::Answer::error(0x02));
  EXPECT_FALSE(run(probe_visca_tcp, camera.port()));
  camera.answer_next(ViscaCamera::Answer::close());
  EXPECT_FALSE(run(probe_visca_tcp, camera.port()));
  camera.answer_next(ViscaCamera::Answer::silent());
  EXPECT_FALSE(run(probe_visca_tcp, camera.port()));
}

// The probe sends a single login message. With split_replies the reply arrives in pieces and still
// counts, so the probe joins the pieces before judging them.
TEST_F(ProbeTest, HcropChallengeCounts) {
  test::HcropCamera camera;
  EXPECT_EQ(run(probe_hcrop, camera.port()), make_hcrop_hit(kLoopback));
  EXPECT_EQ(camera.messages(), std::vector<std::string>{"<P2Control><Login>tavrin-search</Login></P2Control>"});

  test::HcropCamera split({.split_replies = true});
  EXPECT_EQ(run(probe_hcrop, split.port()), make_hcrop_hit(kLoopback));
}

TEST_F(ProbeTest, HcropWithoutChallengeGivesNoHit) {
  test::HcropCamera silent({.answer_login = false});
  EXPECT_FALSE(run(probe_hcrop, silent.port()));

  test::HcropCamera closing({.answer_login = false});
  // The dropper waits up to 5s for the login message and then drops the connection while the probe
  // is still waiting for a challenge.
  std::thread dropper([&] {
    closing.wait_for([&] { return !closing.messages().empty(); }, 5s);
    closing.drop_connections();
  });
  EXPECT_FALSE(run(probe_hcrop, closing.port()));
  // Joined only after the probe has returned, so the drop happens while the probe waits.
  dropper.join();
}

TEST_F(ProbeTest, EachProbeWaitsForAPermit) {
  permits = std::make_shared<core::AsyncSemaphore>(1);
  // The only permit is taken before the probe starts.
  auto held = permits->try_acquire();
  ASSERT_TRUE(held);
  ViscaCamera camera(ViscaCamera::Transport::RawTcp);
  camera.set_inquiry_answer(kVersionInquiry, hex_bytes("00 01 05 1D 01 00 02"));
  // co_spawn with use_future leaves the probe pending while the test thread watches the camera.
  auto result = boost::asio::co_spawn(runtime.executor(), probe_visca_tcp(kLoopback, camera.port(), permits, ScanTiming{}),
                                      boost::asio::use_future);
  // No packet within 300ms shows that the probe is blocked on the permit.
  EXPECT_FALSE(camera.wait_for_packets(1, 300ms));
  held->release();
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(result.get());
  // The count is back to 1 after the probe, so the probe gave back the permit it took.
  EXPECT_EQ(permits->available(), 1u);
}

}  // namespace
}  // namespace tavrin::discover
