/*
 * Checks the mDNS wire format: encoding a query from questions, parsing, printing and comparing
 * DNS names, and decoding response records through name compression. It also checks that queries,
 * cut messages and bad names are refused. Small helpers write raw bytes, length-prefixed names and
 * a 12-byte header with the answer and additional counts.
 */
#include "net/mdns_packet.hpp"

#include <gtest/gtest.h>

namespace tavrin::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& out, std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}
// Each label gets a one-byte length before it, and a zero byte ends the name.
void put_name(Bytes& out, std::initializer_list<std::string> labels) {
  for (const auto& label : labels) {
    out.push_back(static_cast<std::uint8_t>(label.size()));
    out.insert(out.end(), label.begin(), label.end());
  }
  out.push_back(0);
}
Bytes header(int answers, int additionals = 0) {
  // Byte 2 carries the response flags that the query test clears. Bytes 7 and 11 hold the answer
  // and additional counts.
  return {0, 0, 0x84, 0, 0, 0, 0, static_cast<std::uint8_t>(answers), 0, 0, 0, static_cast<std::uint8_t>(additionals)};
}

TEST(MdnsQuery, AsksEachQuestionForClassIn) {
  const DnsQuestion questions[] = {{*parse_dns_name("_relvotally._tcp.local."), DnsType::Ptr},
                                   {*parse_dns_name("host.local"), DnsType::Aaaa}};
  // A query header is all zero except the question count of 2. Each question then ends with its
  // type (12 for PTR, 28 for AAAA) and class 1.
  Bytes expected{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0};
  put_name(expected, {"_relvotally", "_tcp", "local"});
  put(expected, {0, 12, 0, 1});
  put_name(expected, {"host", "local"});
  put(expected, {0, 28, 0, 1});
  EXPECT_EQ(encode_mdns_query(questions), expected);
}

TEST(DnsNames, ParseJoinAndCompareWithoutCase) {
  EXPECT_EQ(parse_dns_name("a.b.local."), (DnsName{"a", "b", "local"}));
  EXPECT_EQ(parse_dns_name("a.b.local"), (DnsName{"a", "b", "local"}));
  EXPECT_FALSE(parse_dns_name(""));
  EXPECT_FALSE(parse_dns_name("a..b"));
  // A 64-byte label is one over the 63-byte limit.
  EXPECT_FALSE(parse_dns_name(std::string(64, 'x') + ".local"));
  EXPECT_EQ(dns_name_text({"Studio A", "_relvotally", "_tcp", "local"}), "Studio A._relvotally._tcp.local.");
  EXPECT_TRUE(same_dns_name({"Host", "LOCAL"}, {"host", "local"}));
  // Only ASCII letters fold, so é and É still differ.
  EXPECT_FALSE(same_dns_name({"Été"}, {"éTÉ"}));
  // A dot inside a label is not a separator.
  EXPECT_FALSE(same_dns_name({"a.b"}, {"a", "b"}));
}

// PTR, SRV, A and AAAA with names compressed against earlier ones, a TXT
// record skipped and the cache-flush bit read apart from the class.
TEST(MdnsResponse, ReadsRecordsThroughCompression) {
  Bytes message = header(2, 3);
  const int type_at = static_cast<int>(message.size());  // "_relvotally._tcp.local"
  put_name(message, {"_relvotally", "_tcp", "local"});
  // Type 12 and class 1 come first, then a time to live of 0x1194, which is 4500 seconds.
  put(message, {0, 12, 0, 1, 0, 0, 0x11, 0x94});
  // The instance name starts after the two-byte data length.
  const int instance_at = static_cast<int>(message.size()) + 2;
  const std::string label = "Studio A ✓";
  // The data length counts the label's length byte, its bytes and a two-byte pointer.
  put(message, {0, static_cast<int>(label.size() + 3), static_cast<int>(label.size())});
  message.insert(message.end(), label.begin(), label.end());
  put(message, {0xC0, type_at});
  // TXT of the instance: skipped.
  put(message, {0xC0, instance_at, 0, 16, 0x80, 1, 0, 0, 0x11, 0x94, 0, 1, 0});
  // SRV: priority 0, weight 0, port 4242, target "host.local".
  put(message, {0xC0, instance_at, 0, 33, 0x80, 1, 0, 0, 0, 120, 0, 13, 0, 0, 0, 0, 0x10, 0x92});
  const int host_at = static_cast<int>(message.size());
  // The pointer skips the 17 bytes of "_relvotally" and "_tcp" with their length bytes, landing on
  // "local".
  put(message, {4, 'h', 'o', 's', 't', 0xC0, type_at + 17});
  put(message, {0xC0, host_at, 0, 28, 0x80, 1, 0, 0, 0, 120, 0, 16, 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  // This A record has a time to live of zero, read as given.
  put(message, {0xC0, host_at, 0, 1, 0x80, 1, 0, 0, 0, 0, 0, 4, 10, 250, 0, 2});

  const auto records = decode_mdns_response(message);
  ASSERT_TRUE(records.has_value());
  // Five records arrive, but the TXT one is dropped.
  ASSERT_EQ(records->size(), 4u);
  const auto& ptr = (*records)[0];
  EXPECT_EQ(ptr.type, DnsType::Ptr);
  EXPECT_EQ(dns_name_text(ptr.name), "_relvotally._tcp.local.");
  EXPECT_EQ(dns_name_text(ptr.target), "Studio A ✓._relvotally._tcp.local.");
  EXPECT_EQ(ptr.ttl, 4500u);
  EXPECT_FALSE(ptr.cache_flush);
  const auto& srv = (*records)[1];
  EXPECT_EQ(srv.type, DnsType::Srv);
  EXPECT_EQ(srv.port, 4242);
  EXPECT_EQ(dns_name_text(srv.target), "host.local.");
  EXPECT_TRUE(srv.cache_flush);
  EXPECT_EQ((*records)[2].address->to_string(), "fe80::1");
  EXPECT_EQ(dns_name_text((*records)[3].name), "host.local.");
  EXPECT_EQ((*records)[3].address->to_string(), "10.250.0.2");
  EXPECT_EQ((*records)[3].ttl, 0u);

  // Cut anywhere, the message is refused rather than half read.
  for (std::size_t size = 0; size < message.size(); ++size)
    EXPECT_FALSE(decode_mdns_response(std::span(message).first(size))) << size;
}

TEST(MdnsResponse, RefusesQueriesAndBadNames) {
  Bytes query = header(1);
  query[2] = 0;
  put_name(query, {"a", "local"});
  put(query, {0, 1, 0, 1, 0, 0, 0, 1, 0, 4, 1, 2, 3, 4});
  EXPECT_FALSE(decode_mdns_response(query));

  const auto answer_named = [](Bytes name) {
    Bytes message = header(1);
    message.insert(message.end(), name.begin(), name.end());
    put(message, {0, 1, 0, 1, 0, 0, 0, 1, 0, 4, 1, 2, 3, 4});
    return message;
  };
  EXPECT_TRUE(decode_mdns_response(answer_named({1, 'a', 0})));
  // The name starts right after the 12-byte header, at offset 12.
  EXPECT_FALSE(decode_mdns_response(answer_named({0xC0, 12})));            // points at itself
  EXPECT_FALSE(decode_mdns_response(answer_named({1, 'a', 0xC0, 14})));    // points forwards
  EXPECT_FALSE(decode_mdns_response(answer_named({64})));                  // label too long
  Bytes long_name;
  for (int i = 0; i < 5; ++i) {
    long_name.push_back(63);
    long_name.insert(long_name.end(), 63, 'x');
  }
  long_name.push_back(0);
  // Five labels of 63 bytes take 320 bytes with their length bytes.
  EXPECT_FALSE(decode_mdns_response(answer_named(long_name)));  // over 255 bytes
}

}  // namespace
}  // namespace tavrin::net
