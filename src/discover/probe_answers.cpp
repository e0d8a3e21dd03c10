/*
 * Builds the probes' request bytes and reads their answers. Fixed VISCA, hcrop and HTTP payloads
 * go out, and the reply parsers accept only the narrow answers that count as a hit. Both VISCA
 * readers share one completion check, and NonceWatch keeps state across the pieces of one hcrop
 * reply.
 */
#include "discover/probe_answers.hpp"

#include "core/big_endian.hpp"
#include "core/json_reader.hpp"
#include "core/unicode.hpp"
#include "transport/aw/aw_command.hpp"
#include "transport/hcrop/hcrop_message.hpp"
#include "transport/visca/visca_over_ip.hpp"

#include <array>

namespace tavrin::discover {
namespace {

constexpr std::array<std::uint8_t, 5> kVersionInquiry{0x81, 0x09, 0x00, 0x02, 0xFF};
constexpr std::string_view kNonceTag = "<Nonce>";

bool is_payload_type(std::uint16_t code) {
  using transport::ViscaPayloadType;
  // The header's first two bytes must equal the code of one of these six payload types, otherwise
  // the datagram is not taken as VISCA over IP.
  for (auto type : {ViscaPayloadType::Command, ViscaPayloadType::Inquiry, ViscaPayloadType::Reply,
                    ViscaPayloadType::DeviceSetting, ViscaPayloadType::Control, ViscaPayloadType::ControlReply}) {
    if (transport::visca_payload_type_code(type) == code) return true;
  }
  return false;
}

// A completion from a camera address (9x 50) of at least 9 bytes.
std::optional<std::uint16_t> version_completion_vendor(std::span<const std::uint8_t> message) {
  // Checks the high nibble of the first byte and the whole second byte; the vendor id is then the
  // big-endian 16 bits at bytes 2 and 3.
  if (message.size() < 9 || message[1] != 0x50 || (message[0] >> 4) != 0x9) return std::nullopt;
  return core::big_endian_u16(message, 2);
}

}  // namespace

std::span<const std::uint8_t> visca_version_inquiry() { return kVersionInquiry; }

std::vector<std::uint8_t> visca_udp_probe_request() {
  return transport::encapsulate_visca(kVersionInquiry, 1, transport::ViscaPayloadType::Inquiry);
}

std::string hcrop_probe_request() { return transport::hcrop_login_message("tavrin-search"); }

std::optional<std::string> obsbot_device_name(std::string_view body) {
  auto document = core::parse_json(body);
  if (!document || !document->is_object()) return std::nullopt;
  const auto found = document->find("dev_name");
  if (found == document->end() || !found->is_string()) return std::nullopt;
  // An empty or all-white-space name still yields a value, which the HTTP probe counts as an
  // OBSBOT hit.
  return std::string(core::trim_white_space(found->get_ref<const std::string&>()));
}

bool is_aw_power_answer(std::string_view body) {
  const std::string_view answer = transport::unquote_aw_answer(body);
  // "p1" and "P0" pass; "p10" and "p" fail.
  return answer.size() == 2 && (answer[0] == 'p' || answer[0] == 'P') && answer[1] >= '0' && answer[1] <= '9';
}

std::optional<std::uint16_t> visca_udp_probe_vendor(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < transport::kViscaIpHeaderSize || !is_payload_type(core::big_endian_u16(datagram, 0))) {
    return std::nullopt;
  }
  // The payload is cut at the header's declared length or at the received end, whichever comes
  // first, so a datagram that declares more than arrived is read as far as it goes. The size is at
  // least the header size here, so the subtraction cannot wrap.
  const std::size_t declared = transport::kViscaIpHeaderSize + core::big_endian_u16(datagram, 2);
  const auto payload = datagram.subspan(transport::kViscaIpHeaderSize,
                                        std::min(declared, datagram.size()) - transport::kViscaIpHeaderSize);
  return version_completion_vendor(payload);
}

std::optional<std::uint16_t> visca_tcp_probe_vendor(std::span<const std::uint8_t> reply) {
  return version_completion_vendor(reply);
}

bool NonceWatch::take(std::string_view bytes) {
  tail_ += core::decode_utf8_lossy(bytes);
  if (tail_.find(kNonceTag) != std::string::npos) return true;
  // A tag split across pieces begins within the last few bytes.
  if (tail_.size() >= kNonceTag.size()) tail_.erase(0, tail_.size() - (kNonceTag.size() - 1));
  return false;
}

}  // namespace tavrin::discover
