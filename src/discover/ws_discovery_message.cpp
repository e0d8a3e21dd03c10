/*
 * Builds the Probe text that the scan multicasts. The clock overload turns the time into
 * nanoseconds since 1970 and passes them to the integer overload. That overload lays fixed bit
 * fields of the count out in UUID shape. build_probe_message then puts the id into a fixed SOAP
 * envelope.
 */
#include "discover/ws_discovery_message.hpp"

#include <cstdint>
#include <cstdio>

namespace tavrin::discover {

std::string make_probe_message_id(std::chrono::system_clock::time_point now) {
  const auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  // A time before the epoch becomes 0, so the integer overload never receives a negative count.
  return make_probe_message_id(since_1970 > 0 ? static_cast<unsigned __int128>(since_1970) : 0);
}

std::string make_probe_message_id(unsigned __int128 n) {
  // bits(from, count) masks `count` bits starting at bit `from`: for n = 0x0001000200030004,
  // bits(32, 16) is 0x2.
  const auto bits = [n](int from, int count) {
    return static_cast<unsigned long long>((n >> from) & ((static_cast<unsigned __int128>(1) << count) - 1));
  };
  // Folds the high 64 bits into the low 32, so a count below 2^64 gives just its low 32 bits.
  const auto folded = static_cast<unsigned long long>((n ^ (n >> 64)) & 0xFFFFFFFFu);
  char text[37];
  // The fixed "4" and "8" are the version and variant digits; the 36 characters plus the
  // terminator fill the 37-byte buffer, and every field is masked to its width. The last two
  // fields both come from the low bits.
  std::snprintf(text, sizeof text, "%08llx-%04llx-4%03llx-8%03llx-%012llx", folded, bits(32, 16), bits(16, 12),
                bits(0, 12), bits(0, 48));
  return text;
}

std::string build_probe_message(std::string_view message_id) {
  std::string message =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\""
      " xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
      " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
      " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
      "<e:Header><w:MessageID>uuid:";
  message += message_id;
  message +=
      "</w:MessageID>"
      "<w:To e:mustUnderstand=\"true\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
      "<w:Action e:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>"
      "</e:Header>"
      "<e:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></e:Body>"
      "</e:Envelope>";
  return message;
}

}  // namespace tavrin::discover
