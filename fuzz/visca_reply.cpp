// VISCA replies: a raw byte stream cut into messages, each message read as a
// reply, the same bytes as a VISCA-over-IP datagram and as the search's probe
// answers, and a completion's data applied as a reading to a channel.
#include "channel/channel_state.hpp"
#include "channel/readings/camera_reading.hpp"
#include "discover/probe_answers.hpp"
#include "fuzz_input.hpp"
#include "transport/visca/visca_framer.hpp"
#include "transport/visca/visca_inquiry.hpp"
#include "transport/visca/visca_over_ip.hpp"
#include "transport/visca/visca_reply.hpp"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> whole(data, size);
  (void)discover::visca_udp_probe_vendor(whole);
  (void)discover::visca_tcp_probe_vendor(whole);

  FuzzedDataProvider input(data, size);
  const auto expected = input.ConsumeIntegral<std::uint32_t>();
  const auto kind = static_cast<transport::ViscaInquiryKind>(
      input.ConsumeIntegralInRange<int>(0, transport::kViscaInquiryKindCount - 1));
  const auto protocol = static_cast<desk::ProtocolKind>(input.ConsumeIntegralInRange<int>(0, 6));
  const bool held = input.ConsumeBool();
  (void)transport::read_visca_ip_datagram(whole, expected);

  transport::ViscaFramer framer(input.ConsumeIntegralInRange<std::size_t>(1, 64));
  channel::ChannelState state;
  bool wb_manual = false;
  for (const std::string& piece : fuzz::pieces(input, 24)) {
    framer.append(fuzz::bytes_of(piece));
    while (auto message = framer.next()) {
      const transport::ViscaReply reply = transport::parse_visca_reply(*message);
      if (const auto* completion = std::get_if<transport::ViscaCompletion>(&reply)) {
        wb_manual = channel::apply_camera_reading(state, kind, completion->payload, held, protocol, wb_manual)
                        .wb_manual;
      }
    }
    if (piece.empty()) framer.discard_waiting();
  }
  return 0;
}
