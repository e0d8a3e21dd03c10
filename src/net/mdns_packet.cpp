/*
 * Encodes mDNS queries and decodes responses. A response's 12-byte header must carry the response
 * flag. Its questions are skipped, then every answer, authority and additional record goes through
 * read_record, which keeps class-IN PTR, SRV, A and AAAA records and steps over the rest by their
 * data length. MessageReader performs bounds-checked reads and follows name compression.
 * dns_name_key gives the case-insensitive key behind same_dns_name and the browse state's maps.
 */
#include "net/mdns_packet.hpp"

#include "core/big_endian.hpp"

#include <algorithm>
#include <array>

namespace tavrin::net {

namespace {

constexpr std::uint16_t kClassIn = 1;
constexpr std::uint16_t kResponseFlag = 0x8000;
constexpr std::uint16_t kCacheFlushBit = 0x8000;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::size_t wire_size(const DnsName& name) {
  // One length byte per label plus the final zero. Example: "_http._tcp.local" takes 6 + 5 + 6 + 1
  // = 18 bytes.
  std::size_t size = 1;
  for (const auto& label : name) size += 1 + label.size();
  return size;
}

// Reads from a whole message; every read checks its bounds.
class MessageReader {
 public:
  explicit MessageReader(std::span<const std::uint8_t> message) : message_(message) {}

  std::size_t position() const { return pos_; }
  bool skip(std::size_t count) {
    // Written as a subtraction so it cannot overflow. pos_ never passes the message size.
    if (message_.size() - pos_ < count) return false;
    pos_ += count;
    return true;
  }
  std::optional<std::uint16_t> u16() {
    if (message_.size() - pos_ < 2) return std::nullopt;
    const auto value = core::big_endian_u16(message_, pos_);
    pos_ += 2;
    return value;
  }
  std::optional<std::uint32_t> u32() {
    auto high = u16();
    auto low = high ? u16() : std::nullopt;
    if (!low) return std::nullopt;
    return std::uint32_t{*high} << 16 | *low;
  }
  template <std::size_t N>
  std::optional<std::array<std::uint8_t, N>> bytes() {
    if (message_.size() - pos_ < N) return std::nullopt;
    std::array<std::uint8_t, N> out{};
    std::copy_n(message_.begin() + static_cast<std::ptrdiff_t>(pos_), N, out.begin());
    pos_ += N;
    return out;
  }

  // A name at the position, following compression pointers; each pointer
  // must lead to an earlier place than the label run it ends, so there are
  // no loops.
  std::optional<DnsName> name() {
    DnsName labels;
    std::size_t at = pos_;
    // Counts the wire length, starting at 1 for the final zero byte.
    std::size_t size = 1;
    std::optional<std::size_t> resume;
    std::size_t run_start = at;
    for (;;) {
      if (at >= message_.size()) return std::nullopt;
      const std::uint8_t length = message_[at];
      if (length == 0) {
        // After a pointer, reading resumes just past the first pointer's two bytes, not at the end
        // of the name it led to.
        pos_ = resume.value_or(at + 1);
        return labels;
      }
      if ((length & 0xC0) == 0xC0) {
        if (at + 1 >= message_.size()) return std::nullopt;
        // The top two bits mark a pointer, and the other 14 bits are an offset from the message
        // start. Example: bytes C0 0C point to offset 12.
        const std::size_t target = (length & 0x3F) << 8 | message_[at + 1];
        // Each jump must land strictly before the previous run's start, so offsets keep falling
        // and the loop must end.
        if (target >= run_start) return std::nullopt;
        if (!resume) resume = at + 2;
        at = run_start = target;
        continue;
      }
      if (length > kMaxDnsLabelSize || message_.size() - at - 1 < length) return std::nullopt;
      size += 1 + length;
      if (size > kMaxDnsNameSize) return std::nullopt;
      // Labels keep the case they were received in.
      labels.emplace_back(reinterpret_cast<const char*>(message_.data() + at + 1), length);
      at += 1 + length;
    }
  }

 private:
  std::span<const std::uint8_t> message_;
  std::size_t pos_ = 0;
};

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

// The record at the reader's position; none when it breaks off, a record of
// no interest when its type or class is another.
std::optional<std::optional<MdnsRecord>> read_record(MessageReader& in) {
  auto name = in.name();
  auto type = name ? in.u16() : std::nullopt;
  auto klass = type ? in.u16() : std::nullopt;
  auto ttl = klass ? in.u32() : std::nullopt;
  auto length = ttl ? in.u16() : std::nullopt;
  if (!length) return std::nullopt;
  // The data length fixes where the record ends, whatever the type-specific reading consumes.
  const std::size_t end = in.position() + *length;
  MdnsRecord record{std::move(*name), static_cast<DnsType>(*type), *ttl, (*klass & kCacheFlushBit) != 0, {}, 0,
                    std::nullopt};
  // The top bit of the class field is the cache-flush flag, so it is masked off before comparing
  // with IN.
  bool wanted = (*klass & ~kCacheFlushBit) == kClassIn;
  if (wanted && record.type == DnsType::Ptr) {
    auto target = in.name();
    if (!target) return std::nullopt;
    record.target = std::move(*target);
  } else if (wanted && record.type == DnsType::Srv) {
    if (!in.skip(4)) return std::nullopt;  // priority and weight
    auto port = in.u16();
    auto target = port ? in.name() : std::nullopt;
    if (!target) return std::nullopt;
    record.port = *port;
    record.target = std::move(*target);
  } else if (wanted && record.type == DnsType::A && *length == 4) {
    auto bytes = in.bytes<4>();
    if (!bytes) return std::nullopt;
    record.address = boost::asio::ip::address_v4(*bytes);
  } else if (wanted && record.type == DnsType::Aaaa && *length == 16) {
    auto bytes = in.bytes<16>();
    if (!bytes) return std::nullopt;
    record.address = boost::asio::ip::address_v6(*bytes);
  } else {
    wanted = false;
  }
  // Type-specific reading may not run past the declared length. Any bytes left over are skipped,
  // and skipping fails if they run past the message end.
  if (in.position() > end) return std::nullopt;
  if (!in.skip(end - in.position())) return std::nullopt;
  // The outer optional marks a broken message, the inner one a record that was stepped over.
  if (!wanted) return std::optional<MdnsRecord>();
  return std::optional<MdnsRecord>(std::move(record));
}

}  // namespace

std::optional<DnsName> parse_dns_name(std::string_view text) {
  if (text.ends_with('.')) text.remove_suffix(1);
  DnsName name;
  // The loop runs at least once, so empty text, "." and "a..b" all hit an empty label and fail.
  // "a." parses as one label.
  while (!text.empty() || name.empty()) {
    const auto dot = text.find('.');
    const auto label = text.substr(0, dot);
    if (label.empty() || label.size() > kMaxDnsLabelSize) return std::nullopt;
    name.emplace_back(label);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
    if (text.empty()) return std::nullopt;
  }
  // The label checks do not bound the whole length, so the total wire size is checked here.
  if (wire_size(name) > kMaxDnsNameSize) return std::nullopt;
  return name;
}

std::string dns_name_text(const DnsName& name) {
  std::string text;
  for (const auto& label : name) text.append(label).push_back('.');
  // Each label is followed by a dot, and a name without labels prints as ".".
  return text.empty() ? "." : text;
}

bool same_dns_name(const DnsName& a, const DnsName& b) { return dns_name_key(a) == dns_name_key(b); }

std::string dns_name_key(const DnsName& name) {
  std::string key;
  for (const auto& label : name) {
    // The length prefix keeps one label "a.b" apart from the labels "a" and "b". Only ASCII
    // letters are lowered.
    key.push_back(static_cast<char>(label.size()));
    std::ranges::transform(label, std::back_inserter(key), lower_ascii);
  }
  return key;
}

std::vector<std::uint8_t> encode_mdns_query(std::span<const DnsQuestion> questions) {
  // ID, flags and the other counts stay zero. Names are written without compression.
  std::vector<std::uint8_t> out(12, 0);
  out[4] = static_cast<std::uint8_t>(questions.size() >> 8);
  out[5] = static_cast<std::uint8_t>(questions.size());
  for (const auto& question : questions) {
    for (const auto& label : question.name) {
      out.push_back(static_cast<std::uint8_t>(label.size()));
      out.insert(out.end(), label.begin(), label.end());
    }
    out.push_back(0);
    put_u16(out, static_cast<std::uint16_t>(question.type));
    put_u16(out, kClassIn);
  }
  return out;
}

std::optional<std::vector<MdnsRecord>> decode_mdns_response(std::span<const std::uint8_t> message) {
  MessageReader in(message);
  auto id = in.u16();
  auto flags = id ? in.u16() : std::nullopt;
  std::array<std::uint16_t, 4> counts{};
  for (auto& count : counts) {
    auto value = flags ? in.u16() : std::nullopt;
    if (!value) return std::nullopt;
    count = *value;
  }
  // Queries from other hosts are refused as a whole.
  if (!(*flags & kResponseFlag)) return std::nullopt;
  for (std::uint16_t i = 0; i < counts[0]; ++i)
    if (!in.name() || !in.skip(4)) return std::nullopt;
  std::vector<MdnsRecord> records;
  // Summed in size_t so the three 16-bit counts cannot overflow.
  const std::size_t total = std::size_t{counts[1]} + counts[2] + counts[3];
  for (std::size_t i = 0; i < total; ++i) {
    auto record = read_record(in);
    // A single broken record discards the whole message.
    if (!record) return std::nullopt;
    if (*record) records.push_back(std::move(**record));
  }
  return records;
}

}  // namespace tavrin::net
