// The VISCA link against the stand-in camera on loopback, transport by transport.
#include <gtest/gtest.h>

#include <chrono>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_future.hpp>

#include "core/runtime.hpp"
#include "peers/visca_camera.hpp"
#include "support/hex.hpp"
#include "support/run_async.hpp"
#include "transport/visca/visca_commands.hpp"
#include "transport/visca/visca_link.hpp"

namespace tavrin::transport {
namespace {

using namespace std::chrono_literals;
using test::hex_bytes;
using test::hex_text;
using test::ViscaCamera;
using Answer = ViscaCamera::Answer;
using Clock = std::chrono::steady_clock;
using desk::ProtocolKind;
using desk::ViscaTransport;

// Shorter limits for the tests of time-outs; replies on loopback come in well
// within them.
ViscaTiming quick_timing(std::chrono::milliseconds exchange) {
  // Connect is bounded to 200 ms and the wait for a reset answer to 50 ms; only the exchange limit
  // varies between tests.
  return {.exchange = exchange, .connect = 200ms, .reset_answer = 50ms};
}

// Maps the test camera's transport to the link's transport enum. The return after the switch is
// only reached for a value outside the three enumerators.
ViscaTransport transport_of(ViscaCamera::Transport t) {
  switch (t) {
    case ViscaCamera::Transport::EncapsulatedUdp:
      return ViscaTransport::EncapsulatedUDP;
    case ViscaCamera::Transport::RawTcp:
      return ViscaTransport::RawTCP;
    case ViscaCamera::Transport::RawUdp:
      return ViscaTransport::RawUDP;
  }
  return ViscaTransport::EncapsulatedUDP;
}

// Gives each transport a readable name for SCOPED_TRACE, so a failure in a loop over transports
// shows which one failed.
const char* name_of(ViscaCamera::Transport t) {
  switch (t) {
    case ViscaCamera::Transport::EncapsulatedUdp:
      return "encapsulated UDP";
    case ViscaCamera::Transport::RawTcp:
      return "raw TCP";
    case ViscaCamera::Transport::RawUdp:
      return "raw UDP";
  }
  return "";
}

// All three transports, for tests whose behaviour must hold on every transport. The raw pair is
// for tests of FF-delimited parsing without the IP header.
constexpr ViscaCamera::Transport kAllTransports[] = {
    ViscaCamera::Transport::EncapsulatedUdp, ViscaCamera::Transport::RawTcp, ViscaCamera::Transport::RawUdp};
constexpr ViscaCamera::Transport kRawTransports[] = {ViscaCamera::Transport::RawTcp,
                                                     ViscaCamera::Transport::RawUdp};

class ViscaLinkTest : public ::testing::Test {
 protected:
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return test::run_async(runtime_.executor(), std::move(task));
  }

  // Opens over the transport held in camera_transport_, so callers set that first (open_for does).
  // On failure it records the error text and returns nullptr, so the caller's ASSERT_TRUE(link)
  // stops the test.
  std::shared_ptr<ViscaLink> open(const ViscaCamera& camera, std::string host = "127.0.0.1",
                                  ProtocolKind kind = ProtocolKind::GenericVisca, ViscaTiming timing = {}) {
    auto link = run(open_visca_link(host, camera.port(), kind, transport_of(camera_transport_), timing));
    EXPECT_TRUE(link.has_value()) << (link ? "" : link.error());
    return link ? *link : nullptr;
  }
  std::shared_ptr<ViscaLink> open_for(ViscaCamera::Transport transport, const ViscaCamera& camera,
                                      ViscaTiming timing = {}) {
    camera_transport_ = transport;
    return open(camera, "127.0.0.1", ProtocolKind::GenericVisca, timing);
  }

  ViscaResult<ViscaReply> command(const std::shared_ptr<ViscaLink>& link, const ViscaPacket& p) {
    return run(send_visca_command(link, p));
  }

  core::Runtime runtime_{2};
  // Read by open on every call. A loop over transports must update it before each open, or the
  // link would use the previous transport.
  ViscaCamera::Transport camera_transport_ = ViscaCamera::Transport::EncapsulatedUdp;
};

// A completion with no payload: what a plain command returns once the camera acknowledges and
// completes it.
const ViscaReply kEmptyCompletion = ViscaCompletion{};

TEST_F(ViscaLinkTest, OverIpResetsTheSequenceAndNumbersPacketsFromOne) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->raw());

  // Two commands and one inquiry after the reset make four received datagrams. The last four
  // header bytes count 1, 2, 3 after the reset's own header.
  EXPECT_EQ(command(link, build_visca_pan_tilt_drive(0, 12, 10)), kEmptyCompletion);
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  camera.set_inquiry_answer(hex_bytes("81 09 04 39 FF"), {0x03});
  EXPECT_EQ(run(visca_inquire(link, ViscaInquiryKind::ExposureMode)), std::vector<std::uint8_t>{0x03});

  const auto received = camera.received();
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(hex_text(received[0].wire), "02 00 00 01 00 00 00 00 01");
  EXPECT_EQ(hex_text(received[1].wire), "01 00 00 09 00 00 00 01 81 01 06 01 0C 0A 03 01 FF");
  EXPECT_EQ(hex_text(received[2].wire), "01 00 00 05 00 00 00 02 81 01 06 04 FF");
  EXPECT_EQ(hex_text(received[3].wire), "01 10 00 05 00 00 00 03 81 09 04 39 FF");
  EXPECT_EQ(link->stale_replies(), 0u);
}

// Each stale reply is dropped and counted while the link keeps waiting, so both commands still get
// their proper completions.
TEST_F(ViscaLinkTest, OverIpDropsAndCountsStaleReplies) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  camera.answer_next(Answer::stale());
  camera.answer_next(Answer::stale());
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  EXPECT_EQ(link->stale_replies(), 2u);
}

TEST_F(ViscaLinkTest, OverIpIgnoresControlRepliesAndShortDatagrams) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  // A control-type reply, a datagram shorter than a header and an unknown payload type are all
  // skipped. Only the acknowledgement and the completion carrying 0x05 that follow end the
  // exchange.
  camera.answer_next(Answer::exact({
      {ViscaCamera::completion({0x09}), {}, 0, 0x0201},         // a control reply
      {hex_bytes("01 11 00 03 00 00 00"), {}, 0, 0, true},      // seven bytes
      {ViscaCamera::completion({0x09}), {}, 0, 0x0300},         // an unknown type
      {ViscaCamera::ack()},
      {ViscaCamera::completion({0x05})},
  }));
  EXPECT_EQ(command(link, build_visca_home()), ViscaReply{ViscaCompletion{{0x05}}});
}

TEST_F(ViscaLinkTest, OverIpTakesEveryMessageOfADatagramInTurn) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  // 90 41 FF 90 51 FF behind one header.
  camera.answer_next(Answer::together());
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  camera.answer_next(Answer::exact({{hex_bytes("90 41 FF 90 60 41 FF")}}));
  EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::camera(0x41)));
  // What follows the last FF is a message as it stands.
  camera.answer_next(Answer::exact({{hex_bytes("90 41 FF 90 50 05")}}));
  EXPECT_EQ(command(link, build_visca_home()), ViscaReply{ViscaCompletion{{0x05}}});
  // A stale datagram is dropped whole, whatever it holds.
  camera.answer_next(Answer::exact({{hex_bytes("90 41 FF 90 50 07 FF"), {}, -1}, {hex_bytes("90 41 FF 90 51 FF")}}));
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  EXPECT_EQ(link->stale_replies(), 1u);
}

TEST_F(ViscaLinkTest, OpensWhenTheCameraDoesNotAnswerTheReset) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  // The camera ignores the reset, yet the link still opens once the reset wait passes, and
  // commands work afterwards.
  camera.answer_resets(false);
  auto link = open(camera);
  ASSERT_TRUE(link);
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
}

TEST_F(ViscaLinkTest, ObsbotKindsAlwaysSpeakViscaOverIp) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  for (ProtocolKind kind : {ProtocolKind::ObsbotTail2, ProtocolKind::ObsbotTailAir}) {
    // RawTCP is requested, but both Obsbot kinds come back on EncapsulatedUDP and still reach the
    // UDP camera.
    auto link = run(open_visca_link("127.0.0.1", camera.port(), kind, ViscaTransport::RawTCP));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ((*link)->transport(), ViscaTransport::EncapsulatedUDP);
    EXPECT_EQ(command(*link, build_visca_home()), kEmptyCompletion);
  }
  // For other kinds, effective_visca_transport returns the requested transport unchanged.
  EXPECT_EQ(effective_visca_transport(ProtocolKind::KatoVision, ViscaTransport::RawUDP), ViscaTransport::RawUDP);
  EXPECT_EQ(effective_visca_transport(ProtocolKind::GenericVisca, ViscaTransport::RawTCP), ViscaTransport::RawTCP);
}

TEST_F(ViscaLinkTest, EveryTransportCarriesCommandsInquiriesAndCameraErrors) {
  for (auto transport : kAllTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    // The shutter inquiry's packet is mapped to four payload bytes, which visca_inquire must
    // return as they came.
    camera.set_inquiry_answer(hex_bytes("81 09 04 4A FF"), {0x00, 0x00, 0x01, 0x0E});
    auto link = open_for(transport, camera);
    ASSERT_TRUE(link);
    // Only encapsulated UDP is not raw; both raw transports report raw().
    EXPECT_EQ(link->raw(), transport != ViscaCamera::Transport::EncapsulatedUdp);
    EXPECT_EQ(command(link, build_visca_shutter(30)), kEmptyCompletion);
    EXPECT_EQ(run(visca_inquire(link, ViscaInquiryKind::Shutter)), (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0x0E}));
    // An inquiry the camera does not know: syntax error.
    const auto unknown = run(visca_inquire(link, ViscaInquiryKind::OnlyMe));
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(format_visca_error(unknown.error()), "Syntax error \u2014 command not supported");
    camera.answer_next(Answer::error(0x41));
    EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::camera(0x41)));
    // Anything but a completion ends an exchange as it came; an inquiry calls it malformed.
    camera.answer_next(Answer::exact({{hex_bytes("90 38 FF")}}));
    // A reply that is neither a completion nor an error ends a command as ViscaRaw with its bytes
    // intact. The same reply to an inquiry is reported as malformed.
    EXPECT_EQ(command(link, build_visca_home()), (ViscaReply{ViscaRaw{{0x90, 0x38, 0xFF}}}));
    camera.answer_next(Answer::exact({{hex_bytes("90 38 FF")}}));
    EXPECT_EQ(run(visca_inquire(link, ViscaInquiryKind::Gain)), std::unexpected(ViscaError::malformed()));
    // The gain inquiry went out as this packet, even though its reply was refused.
    EXPECT_EQ(hex_text(camera.packets().back()), "81 09 04 4C FF");
  }
}

// A camera that stays silent and one that only acknowledges both end with "No reply from camera",
// and only after the exchange limit (100 ms here) has passed.
TEST_F(ViscaLinkTest, SilenceIsNoReplyOnceTheExchangeLimitPasses) {
  const auto timing = quick_timing(100ms);
  for (auto transport : kAllTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    auto link = open_for(transport, camera, timing);
    camera.answer_next(Answer::silent());
    camera.answer_next(Answer::ack_only());
    for (int i = 0; i < 2; ++i) {
      const auto started = Clock::now();
      const auto outcome = command(link, build_visca_home());
      const auto took = Clock::now() - started;
      ASSERT_FALSE(outcome.has_value());
      EXPECT_EQ(format_visca_error(outcome.error()), "No reply from camera");
      EXPECT_GE(took, timing.exchange);
    }
  }
}

// A raw TCP peer that takes the connection and then neither reads nor writes:
// every exchange still ends at its own deadline, and the link stays usable.
TEST_F(ViscaLinkTest, ARawTcpPeerThatNeverAnswersEndsEachExchangeAtItsDeadline) {
  // The peer's io_context is never run. The accept blocks this thread while open_visca_link runs
  // on the runtime, and the accepted socket stays open without ever being read or written.
  boost::asio::io_context peer_context;
  boost::asio::ip::tcp::acceptor acceptor(peer_context, {boost::asio::ip::make_address("127.0.0.1"), 0});
  const auto timing = quick_timing(100ms);
  auto opening = boost::asio::co_spawn(runtime_.executor(),
                                       open_visca_link("127.0.0.1", acceptor.local_endpoint().port(),
                                                       ProtocolKind::GenericVisca, ViscaTransport::RawTCP, timing),
                                       boost::asio::use_future);
  boost::asio::ip::tcp::socket mute(peer_context);
  acceptor.accept(mute);
  // get() waits for the open coroutine, which cannot finish until the accept above has taken the
  // connection.
  auto link = opening.get();
  ASSERT_TRUE(link.has_value()) << link.error();
  // Three rounds show that each exchange gets its own full deadline and that a timed-out exchange
  // leaves the link usable for the next.
  for (int i = 0; i < 3; ++i) {
    const auto started = Clock::now();
    const auto outcome = command(*link, build_visca_home());
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(format_visca_error(outcome.error()), "No reply from camera");
    EXPECT_GE(Clock::now() - started, timing.exchange);
  }
}

TEST_F(ViscaLinkTest, AnExchangeWaitsEightHundredMillisecondsByDefault) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  // The camera only acknowledges, so the exchange runs to the default limit. The assertion allows
  // 10 ms of clock slack below 800 ms, with an upper bound of 2 s.
  camera.answer_next(Answer::ack_only());
  const auto started = Clock::now();
  EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::no_reply()));
  const auto took = Clock::now() - started;
  EXPECT_GE(took, 790ms);
  EXPECT_LT(took, 2s);
}

TEST_F(ViscaLinkTest, ASequenceStopsAtTheFirstFailure) {
  for (auto transport : kAllTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    auto link = open_for(transport, camera);
    // Brightness is answered normally, contrast gets the syntax-error reply, and saturation is
    // never sent.
    camera.answer_next(Answer::normal());
    camera.answer_next(Answer::exact({{hex_bytes("90 60 02 FF")}}));
    const auto outcome = run(send_visca_sequence(
        link, {build_visca_brightness(1), build_visca_contrast(2), build_visca_saturation(3)}));
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(format_visca_error(outcome.error()), "Syntax error \u2014 command not supported");
    EXPECT_TRUE(run(send_visca_sequence(link, {build_visca_home(), build_visca_home()})).has_value());
    // The next sequence's packets follow the failed one's second at once.
    const auto packets = camera.packets();
    // Two packets from the failed sequence plus the two home commands make four. Index 1 is the
    // contrast packet and index 2 is the first home packet.
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(hex_text(packets[1]), "81 01 04 A2 00 00 00 02 FF");
    EXPECT_EQ(hex_text(packets[2]), "81 01 06 04 FF");
  }
}

TEST_F(ViscaLinkTest, NothingComesBetweenThePacketsOfASequence) {
  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  auto link = open(camera);
  // Each of the three brightness commands is answered 40 ms late, which keeps the sequence busy
  // while the home command is issued.
  for (int i = 0; i < 3; ++i) camera.answer_next(Answer::late(40ms));
  auto sequence = boost::asio::co_spawn(
      runtime_.executor(),
      send_visca_sequence(link, {build_visca_brightness(1), build_visca_brightness(2), build_visca_brightness(3)}),
      boost::asio::use_future);
  // Once the sequence's first packet has arrived, the home command is issued. It must wait until
  // all three brightness packets are done, so it is the fourth packet.
  ASSERT_TRUE(camera.wait_for_packets(1));
  EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  EXPECT_TRUE(sequence.get().has_value());
  const auto packets = camera.packets();
  ASSERT_EQ(packets.size(), 4u);
  EXPECT_EQ(hex_text(packets[3]), "81 01 06 04 FF");
}

TEST_F(ViscaLinkTest, RawRepliesAreSplitAtFFWhateverTheirWrites) {
  for (auto transport : kRawTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    auto link = open_for(transport, camera);
    // 90 41 FF 90 51 FF in one write, or in one datagram.
    camera.answer_next(Answer::together());
    EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
    // 90 41 FF 90 51 first, FF later.
    camera.answer_next(Answer::split());
    EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
    // The completion is assembled across three writes: "90" ends the first write and its "50 0F
    // FF" arrives in the second, giving a payload of 0x0F. The trailing bytes arrive after the
    // exchange has already ended.
    camera.answer_next(Answer::exact({{hex_bytes("90 41 FF 90")}, {hex_bytes("50 0F FF 0A"), 10ms}, {{0xFF}, 10ms}}));
    EXPECT_EQ(command(link, build_visca_home()), ViscaReply{ViscaCompletion{{0x0F}}});
  }
}

TEST_F(ViscaLinkTest, ARawCompletionThatCameLateIsNotTakenForTheNextOne) {
  for (auto transport : kRawTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    camera.set_inquiry_answer(hex_bytes("81 09 04 4C FF"), {0x05});
    const auto timing = quick_timing(200ms);
    auto link = open_for(transport, camera, timing);
    // The completion arrives 300 ms after the inquiry, past the 200 ms limit, so the inquiry
    // reports no reply.
    camera.answer_next(Answer::late(300ms));
    EXPECT_EQ(run(visca_inquire(link, ViscaInquiryKind::Gain)), std::unexpected(ViscaError::no_reply()));
    ASSERT_TRUE(camera.wait_for_sent(1));  // the late completion has reached the link
    camera.answer_next(Answer::ack_only());
    // The acknowledge-only answer must not be completed by the late completion already buffered.
    // That completion is skipped, so this exchange times out, and the next one gets its own
    // completion.
    EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::no_reply()));
    EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  }
}

TEST_F(ViscaLinkTest, TheRestOfALateRawMessageIsSkippedToo) {
  for (auto transport : kRawTransports) {
    SCOPED_TRACE(name_of(transport));
    ViscaCamera camera(transport);
    const auto timing = quick_timing(200ms);
    auto link = open_for(transport, camera, timing);
    // The late answer is under way when the next exchange sends: 90 50 05 now, its FF later.
    camera.answer_next(Answer::exact({{ViscaCamera::ack()}, {hex_bytes("90 50 05"), 250ms}}));
    EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::no_reply()));
    ASSERT_TRUE(camera.wait_for_sent(2));
    // The leading FF closes the late message, which must be dropped whole. The completion carrying
    // 0x07 that follows is the one this exchange takes, not 0x05.
    camera.answer_next(Answer::exact({{hex_bytes("FF 90 41 FF 90 50 07 FF"), 50ms}}));
    EXPECT_EQ(command(link, build_visca_home()), ViscaReply{ViscaCompletion{{0x07}}});
  }
}

TEST_F(ViscaLinkTest, RawTcpClosedByTheCameraIsNotConnected) {
  ViscaCamera camera(ViscaCamera::Transport::RawTcp);
  auto link = open_for(ViscaCamera::Transport::RawTcp, camera);
  camera.answer_next(Answer::close());
  // A TCP connection closed by the camera mid-exchange is reported as not connected rather than as
  // no reply.
  EXPECT_EQ(command(link, build_visca_home()), std::unexpected(ViscaError::not_connected()));
  EXPECT_EQ(format_visca_error(ViscaError::not_connected()), "Not connected");
}

TEST_F(ViscaLinkTest, UnreachableCamerasGiveCannotReachWithTheTrimmedHost) {
  // A port nobody listens on: take a free one and let it go.
  std::uint16_t port;
  {
    ViscaCamera vacated(ViscaCamera::Transport::RawTcp);
    port = vacated.port();
  }
  const auto outcome = run(open_visca_link("  127.0.0.1\t", port, ProtocolKind::GenericVisca, ViscaTransport::RawTCP));
  ASSERT_FALSE(outcome.has_value());
  // The host's spaces and tab are trimmed in the error text, and no port is added to it.
  EXPECT_EQ(outcome.error(), "Cannot reach 127.0.0.1");

  ViscaCamera camera(ViscaCamera::Transport::EncapsulatedUdp);
  // Surrounding spaces are trimmed on a successful open as well.
  EXPECT_TRUE(run(open_visca_link(" 127.0.0.1 ", camera.port(), ProtocolKind::ObsbotTail2, ViscaTransport::EncapsulatedUDP)));
}

TEST_F(ViscaLinkTest, IPv6CamerasWorkOnEveryTransport) {
  for (auto transport : kAllTransports) {
    SCOPED_TRACE(name_of(transport));
    // The camera listens on the IPv6 loopback and the link is opened to "::1". camera_transport_
    // is set directly because open is called with a host other than the default.
    ViscaCamera camera(transport, "::1");
    camera_transport_ = transport;
    auto link = open(camera, "::1");
    ASSERT_TRUE(link);
    EXPECT_EQ(command(link, build_visca_home()), kEmptyCompletion);
  }
}

}  // namespace
}  // namespace tavrin::transport
