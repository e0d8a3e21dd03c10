/*
 * Answers GET / with the current page. GET of kFile gets the head plus `first` bytes in one piece,
 * then `rest` split into paced pieces. set_page and pace change what later replies use, under the
 * same mutex that reply holds.
 */
#include "peers/tail2_assets.hpp"

#include <algorithm>

namespace tavrin::test {

std::optional<HttpPeerReply> Tail2Assets::reply(const HttpPeerRequest& request) {
  if (request.method != "GET" || (request.target != "/" && request.target != kFile)) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (request.target == "/") return HttpPeerReply::bytes(http_response(200, "OK", page_, {{"Content-Type", "text/html"}}));
  const std::size_t total = pacing_.first + pacing_.rest;
  HttpPeerReply reply;
  reply.pieces.push_back({std::chrono::milliseconds(0),
                          http_head(200, "OK", {{"Content-Type", "application/javascript"},
                                                {"Content-Length", std::to_string(total)}}) +
                              std::string(pacing_.first, 'a')});
  // Zero pieces counts as one, so the division below never divides by zero.
  const std::size_t pieces = std::max<std::size_t>(pacing_.pieces, 1);
  for (std::size_t i = 0; i < pieces; ++i) {
    // The last piece takes the remainder: rest 10 in 4 pieces gives 2, 2, 2 and 4.
    const std::size_t size = pacing_.rest / pieces + (i + 1 == pieces ? pacing_.rest % pieces : 0);
    reply.pieces.push_back({pacing_.gap, std::string(size, 'b')});
  }
  return reply;
}

void Tail2Assets::set_page(std::string html) {
  std::lock_guard lock(mutex_);
  page_ = std::move(html);
}

void Tail2Assets::pace(Pacing pacing) {
  std::lock_guard lock(mutex_);
  pacing_ = pacing;
}

}  // namespace tavrin::test
