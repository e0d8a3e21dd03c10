// The card album of the stand-in Tail 2: clip files served from
// "/camera/album/SD/0/<card path>" (and the low-resolution copies from
// "/camera/album/SD/0/LRV/<card path>"), made piece by piece as they are
// sent, so a clip of any size costs no memory; at a set pace, and able to
// stall, fall short or leave out their length.
#pragma once
#include "peers/http_peer.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::test {

struct StandInClip {
  std::uint64_t size = 0;  // bytes sent, clip_byte(0) onwards
  std::size_t piece = 64 * 1024;
  std::chrono::milliseconds pace{0};  // before each piece
  // Sends this many bytes, then nothing more while the connection stays open.
  std::optional<std::uint64_t> stall_after;
  // Announces this length instead of `size` (then ends the connection after `size`).
  std::optional<std::uint64_t> announced;
  bool no_length = false;  // no Content-Length: the body ends with the connection
};

// The byte at `offset` of every made-up clip.
char clip_byte(std::uint64_t offset);

class Tail2Album {
 public:
  // Serves `clip` at `target` ("/camera/album/SD/0/100MEDIA/VID_0001.MP4").
  void put(std::string target, StandInClip clip);

  // The reply for a request of a served clip; none for any other target.
  std::optional<HttpPeerReply> reply_to(const HttpPeerRequest& request) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, StandInClip> clips_;
};

}  // namespace tavrin::test
