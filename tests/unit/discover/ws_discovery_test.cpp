/*
 * Checks the WS-Discovery pieces used to find ONVIF cameras. It covers the probe message id made
 * from a clock reading, the exact probe text, reading a scope value and the HTTP port out of
 * XAddrs, and turning a whole probe-match datagram into a hit. Replies come from the test
 * responder built from Match fields, so each case sets only the fields that matter and
 * read_probe_match still sees a complete envelope. In every hit expected here the address is
 * kSender, not the host written in XAddrs.
 */
#include "discover/ipv4_text.hpp"
#include "discover/peer_name.hpp"
#include "discover/ws_discovery_answer.hpp"
#include "discover/ws_discovery_message.hpp"
#include "peers/wsdiscovery_responder.hpp"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace tavrin::discover {
namespace {

using Match = test::WsDiscoveryResponder::Match;
// The address the datagram came from; each expected hit below is built with it.
const std::uint32_t kSender = parse_ipv4("192.168.1.50").value();

// Wraps one Match in a full probe-match reply and reads it as if it came from kSender.
std::optional<ProbeHit> answer(const Match& match) {
  return read_probe_match(test::WsDiscoveryResponder::probe_matches({match}), kSender);
}

TEST(ProbeMessageId, GroupsOfTheClockInNanoseconds) {
  // Zero nanoseconds gives all-zero groups apart from the fixed version digit 4 and variant digit
  // 8. A time before the epoch gives the same text as zero.
  EXPECT_EQ(make_probe_message_id(static_cast<unsigned __int128>(0)), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(make_probe_message_id(std::chrono::system_clock::time_point(std::chrono::seconds(-5))),
            "00000000-0000-4000-8000-000000000000");
  // n = 0x0123_4567_89AB_CDEF_FEDC_BA98_7654_3210
  const unsigned __int128 n =
      static_cast<unsigned __int128>(0x0123456789ABCDEFull) << 64 | static_cast<unsigned __int128>(0xFEDCBA9876543210ull);
  // group 1: low 32 bits of n ^ (n >> 64) = 0x76543210 ^ 0x89ABCDEF
  EXPECT_EQ(make_probe_message_id(n), "ffffffff-ba98-4654-8210-ba9876543210");
  // In the expected id above, ffffffff is 0x76543210 ^ 0x89ABCDEF. The groups ba98, 654, 210 and
  // ba9876543210 are all taken from the low word FEDCBA9876543210, with 4 and 8 placed in front of
  // the third and fourth groups. A live clock reading is checked only for shape: 36 characters,
  // with the version digit at index 14 and the variant digit at index 19.
  const auto now = make_probe_message_id(std::chrono::system_clock::now());
  EXPECT_EQ(now.size(), 36u);
  EXPECT_EQ(now.substr(14, 1), "4");
  EXPECT_EQ(now.substr(19, 1), "8");
}

TEST(ProbeMessage, TheExactProbeText) {
  const std::string id = "0a1b2c3d-0e0f-4101-8112-131415161718";
  // The id is inserted after uuid: in MessageID; the rest of the text is fixed.
  const std::string message = build_probe_message(id);
  EXPECT_EQ(message.size(), 630u);
  EXPECT_EQ(message,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
            "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
            "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
            "<e:Header><w:MessageID>uuid:0a1b2c3d-0e0f-4101-8112-131415161718</w:MessageID>"
            "<w:To e:mustUnderstand=\"true\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
            "<w:Action e:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>"
            "</e:Header><e:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></e:Body>"
            "</e:Envelope>");
  // The text must also parse as XML, so its namespace declarations and closing tags are well
  // formed.
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(message.c_str()));
}

TEST(OnvifScopeValue, PercentDecodedValueOfTheFirstScopeOfTheKey) {
  // Each case is the scopes text, the key looked up and the expected value; nullopt means no scope
  // for that key.
  struct Case {
    const char* scopes;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/Cam%201", "name", "Cam 1"},
      {"onvif://www.onvif.org/hardware/AW-UE150 onvif://www.onvif.org/location/", "hardware", "AW-UE150"},
      {"onvif://www.onvif.org/hardware/AW-UE150", "name", {}},
      {"", "name", {}},
      {"onvif://www.onvif.org/name/ onvif://www.onvif.org/name/Second", "name", ""},
      {"onvif://www.onvif.org/name/A\tonvif://www.onvif.org/name/B", "name", "A"},
      {"onvif://www.onvif.org/name/100%", "name", "100%"},
      {"onvif://www.onvif.org/name/50%2", "name", "50%2"},
      {"onvif://www.onvif.org/name/%zzx%41", "name", "%zzxA"},
      {"onvif://www.onvif.org/name/Caf%C3%A9", "name", "Café"},
      {"onvif://www.onvif.org/name/bad%FFbyte", "name", "bad\xEF\xBF\xBD" "byte"},
      {"onvif://www.onvif.org/name/a/b", "name", "a/b"},
      {"onvif://www.onvif.org/names/x", "name", {}},
  };
  // The cases show these rules. Scopes split on spaces and tabs. The first scope of the key wins
  // even when its value is empty. The key must match a whole segment, so names is not name, and
  // the text after the key keeps its slashes. A percent sign not followed by two hex digits stays
  // as written. %C3%A9 decodes to é, and a lone %FF becomes the UTF-8 replacement character EF BF
  // BD.
  for (const auto& c : cases) EXPECT_EQ(onvif_scope_value(c.scopes, c.key), c.value) << c.scopes;
}

TEST(XAddrsPort, TheFirstHttpAddressCountsAndAnUnreadablePortIs80) {
  struct Case {
    const char* xaddrs;
    std::optional<std::uint16_t> port;
  } cases[] = {
      {"http://192.168.1.50/onvif/device_service", 80},
      {"http://192.168.1.50:8080/onvif/device_service", 8080},
      {"  http://192.168.1.50:8080/onvif/device_service\n", 8080},
      {"https://192.168.1.50/onvif/device_service http://192.168.1.50:81/onvif/device_service", 81},
      {"http://[fe80::1]/onvif/device_service http://192.168.1.50:8080/onvif/device_service", 80},
      {"http://[fe80::1]:8080/onvif/device_service", 8080},
      {"https://192.168.1.50/onvif/device_service", {}},
      {"", {}},
      {"HTTP://192.168.1.50:8080/", {}},
      // The text after the last ":" before the first "/", with an optional "+".
      {"http://192.168.1.50:+8080/onvif", 8080},
      {"http://192.168.1.50:08080/onvif", 8080},
      {"http://192.168.1.50:65535/onvif", 65535},
      {"http://192.168.1.50:0/onvif", 0},
      {"http://user@192.168.1.50:8080/onvif", 8080},
      {"http://:8080/onvif", 8080},
      {"http://http://192.168.1.50:81/onvif", 81},
      // No ":", an empty or non-numeric text, or above 65535: 80, and a later
      // address does not count.
      {"http://192.168.1.50:99999/onvif http://192.168.1.50:8000/onvif", 80},
      {"http://192.168.1.50:80a/onvif http://192.168.1.50:8000/onvif", 80},
      {"http://192.168.1.50:/onvif", 80},
      {"http://192.168.1.50:+/onvif", 80},
      {"http://192.168.1.50:++80/onvif", 80},
      {"http://192.168.1.50:-1/onvif", 80},
      {"http://192.168.1.50:8080?x=1", 80},
      {"http://192.168.1.50/onvif:8080", 80},
      {"http:///onvif", 80},
      {"http://", 80},
  };
  // Traces: for [fe80::1]/ the text after the last colon is 1], which is not a number, so the
  // result is 80 and the later :8080 address is ignored. Both :08080 and :+8080 read as 8080.
  // 8080?x=1 has no slash, runs to the end and fails as a number. In /onvif:8080 the colon comes
  // after the first slash, so no port text is found. HTTP in capitals is not taken as an http
  // address.
  for (const auto& c : cases) EXPECT_EQ(xaddrs_http_port(c.xaddrs), c.port) << c.xaddrs;
}

TEST(ProbeMatchAnswer, TypesXAddrsAndScopesDecideTheHit) {
  const std::string xaddrs = "http://10.77.0.5:8080/onvif/device_service";
  // The port comes from XAddrs and the name from the percent-decoded name scope.
  const auto hit = answer({.xaddrs = xaddrs, .scopes = "onvif://www.onvif.org/name/Cam%201"});
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, make_onvif_hit(kSender, 8080, "Cam 1"));  // the sender, not the address's host

  // These types count: NetworkVideoTransmitter, Device, an absent Types element and an empty one.
  // A display type, or a lower-case name without prefix, does not.
  struct Case {
    std::optional<std::string> types;
    bool counts;
  } types[] = {
      {"dn:NetworkVideoTransmitter", true}, {"tds:Device", true},      {std::nullopt, true},
      {"", true},                            {"tdn:NetworkVideoDisplay", false}, {"networkvideotransmitter", false},
  };
  for (const auto& c : types) {
    EXPECT_EQ(answer({.types = c.types, .xaddrs = xaddrs}).has_value(), c.counts) << c.types.value_or("(none)");
  }

  // An https-only XAddrs gives no hit. An unreadable port still gives a hit on port 80 with an
  // empty name.
  EXPECT_FALSE(answer({.xaddrs = "https://10.77.0.5/onvif/device_service"}));
  EXPECT_EQ(answer({.xaddrs = "http://10.77.0.5:port/onvif/device_service"}), make_onvif_hit(kSender, 80, ""));
  // Without a name scope the hardware scope supplies the name; a location scope alone leaves the
  // name empty.
  EXPECT_EQ(answer({.xaddrs = xaddrs, .scopes = "onvif://www.onvif.org/hardware/AW-UE150"})->name, "AW-UE150");
  EXPECT_EQ(answer({.xaddrs = xaddrs, .scopes = "onvif://www.onvif.org/location/x"})->name, "");
}

TEST(ProbeMatchAnswer, OnlyTheFirstProbeMatchCounts) {
  // The first match is a display and is rejected. The valid second match is never read, so the
  // whole reply gives no hit.
  const auto text = test::WsDiscoveryResponder::probe_matches(
      {{.types = "tdn:NetworkVideoDisplay", .xaddrs = "http://10.0.0.1/"}, {.xaddrs = "http://10.0.0.2:81/"}});
  EXPECT_FALSE(read_probe_match(text, kSender));
}

TEST(ProbeMatchAnswer, ForeignOrBrokenDatagramsArePassedOver) {
  // An SSDP search request and an empty datagram are not probe matches.
  EXPECT_FALSE(read_probe_match("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n\r\n", kSender));
  EXPECT_FALSE(read_probe_match("", kSender));
  // Half of a valid reply is unclosed XML and is rejected, not read in part. A bare XAddrs element
  // with no envelope is still read below.
  const auto whole = test::WsDiscoveryResponder::probe_matches({{.xaddrs = "http://10.0.0.1/"}});
  EXPECT_FALSE(read_probe_match(std::string_view(whole).substr(0, whole.size() / 2), kSender));
  // Entities are not expanded from a document type: the port reads as text.
  EXPECT_EQ(read_probe_match("<!DOCTYPE x [<!ENTITY a \"8080\">]><XAddrs>http://10.0.0.1:&a;/</XAddrs>", kSender),
            make_onvif_hit(kSender, 80, ""));
}

TEST(ProbeMatchAnswer, NamesAreBoundedText) {
  // 5000 characters exceed kPeerNameMaxCharacters, so the name is cut to that many.
  const std::string long_name(5000, 'N');
  const auto hit = answer({.xaddrs = "http://10.0.0.1/", .scopes = "onvif://www.onvif.org/name/" + long_name});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->name, std::string(kPeerNameMaxCharacters, 'N'));
  // Decoded markup stays as plain text in the name, with no escaping applied.
  const auto markup = answer({.xaddrs = "http://10.0.0.1/", .scopes = "onvif://www.onvif.org/name/%3Cimg%20src%3Dx%3E"});
  EXPECT_EQ(markup->name, "<img src=x>");
}

}  // namespace
}  // namespace tavrin::discover
