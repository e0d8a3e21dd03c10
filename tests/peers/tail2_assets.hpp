// A stand-in Tail 2's web page and the script file it names, which the link
// test downloads: the file's first piece comes with the answer's head and the
// rest in paced pieces, so that a download takes a known time.
#pragma once
#include "peers/http_peer.hpp"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::test {

class Tail2Assets {
 public:
  struct Pacing {
    std::size_t first = 1000;        // bytes with the head
    std::size_t rest = 1'000'000;    // bytes after it
    std::size_t pieces = 4;          // the rest in this many pieces
    std::chrono::milliseconds gap{25};  // before each of them
  };

  // The page names "assets/index-7f3c.js".
  static constexpr const char* kFile = "/assets/index-7f3c.js";

  // The reply to GET / or GET of the file; none for any other request.
  std::optional<HttpPeerReply> reply(const HttpPeerRequest& request);

  // The page's HTML from now on.
  void set_page(std::string html);
  void pace(Pacing pacing);

 private:
  std::mutex mutex_;
  std::string page_ =
      "<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>Camera</title>"
      "<script type=\"module\" crossorigin src=\"/assets/index-7f3c.js\"></script>"
      "<link rel=\"stylesheet\" href=\"/assets/index-2b1e.css\"></head><body><div id=\"app\"></div></body></html>";
  Pacing pacing_;
};

}  // namespace tavrin::test
