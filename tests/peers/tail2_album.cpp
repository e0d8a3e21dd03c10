#include "peers/tail2_album.hpp"

#include <algorithm>
#include <memory>

namespace tavrin::test {

namespace {

// Made-up clips repeat this, its length prime so that no piece size lines up with it.
const std::string& clip_pattern() {
  static const std::string pattern = [] {
    std::string bytes(4093, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
  }();
  return pattern;
}

// The made-up bytes from `offset` on, `length` of them.
std::string clip_bytes(std::uint64_t offset, std::uint64_t length) {
  const std::string& pattern = clip_pattern();
  std::string out;
  out.reserve(length);
  while (out.size() < length) {
    // Wraps the offset into the pattern: offset 4090 with length 10 takes 3 bytes at 4090, then
    // wraps and takes 7 from 0.
    const std::size_t at = (offset + out.size()) % pattern.size();
    out.append(pattern, at, std::min<std::uint64_t>(pattern.size() - at, length - out.size()));
  }
  return out;
}

}  // namespace

char clip_byte(std::uint64_t offset) { return clip_pattern()[offset % clip_pattern().size()]; }

void Tail2Album::put(std::string target, StandInClip clip) {
  std::lock_guard lock(mutex_);
  clips_[std::move(target)] = std::move(clip);
}

std::optional<HttpPeerReply> Tail2Album::reply_to(const HttpPeerRequest& request) const {
  StandInClip clip;
  {
    std::lock_guard lock(mutex_);
    auto found = clips_.find(request.target);
    // A method other than GET, or an unknown target, gets no reply, leaving the request to the
    // caller's other handlers.
    if (request.method != "GET" || found == clips_.end()) return std::nullopt;
    // Copied out so the lock is released before the reply is built.
    clip = found->second;
  }
  std::vector<std::pair<std::string, std::string>> headers{{"Content-Type", "video/mp4"}};
  // `announced` changes only the header; the body still stops at `size` (or at `stall_after`).
  if (!clip.no_length) headers.emplace_back("Content-Length", std::to_string(clip.announced.value_or(clip.size)));
  HttpPeerReply reply;
  reply.pieces.push_back({std::chrono::milliseconds(0), http_head(200, "OK", headers)});
  // With size 1000 and stall_after 100, `end` is 100 and `hold` is set, so 100 body bytes go out
  // and the connection then stays open.
  const std::uint64_t end = std::min(clip.size, clip.stall_after.value_or(clip.size));
  reply.hold = clip.stall_after.has_value();
  // Shared so the copied callback keeps its position from one call to the next.
  auto sent = std::make_shared<std::uint64_t>(0);
  reply.more = [clip = std::move(clip), end, sent]() -> std::optional<HttpPeerReply::Piece> {
    if (*sent >= end) return std::nullopt;
    const std::uint64_t length = std::min<std::uint64_t>(clip.piece, end - *sent);
    HttpPeerReply::Piece piece{clip.pace, std::string()};
    piece.bytes = clip_bytes(*sent, length);
    *sent += length;
    return piece;
  };
  return reply;
}

}  // namespace tavrin::test
