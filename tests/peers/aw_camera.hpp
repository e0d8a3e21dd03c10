// A stand-in Panasonic AW camera: answers GET /cgi-bin/<cgi>?cmd=<command>&res=1
// from a table keyed by CGI program and command as sent ("aw_ptz", "%23O").
// Unknown commands get "er1". Answers can carry any status and body, come
// late, stop after the head, or never come.
#pragma once
#include "peers/http_peer.hpp"

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::test {

class AwCamera {
 public:
  using Answer = CannedAnswer;

  AwCamera();

  void answer(const std::string& cgi, const std::string& command, Answer answer);
  // Successive requests of the command get the answers in turn; the last one
  // stays.
  void answer_in_turn(const std::string& cgi, const std::string& command, std::vector<Answer> answers);
  // Every request target as it arrived ("/cgi-bin/aw_ptz?cmd=%23O&res=1").
  std::vector<std::string> targets() const;
  // Every request with its times.
  std::vector<HttpPeerRequest> requests() const { return peer_.requests(); }
  std::string host() const { return "127.0.0.1"; }
  std::uint16_t port() const { return peer_.port(); }

 private:
  HttpPeerReply reply_to(const HttpPeerRequest& request);

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::deque<Answer>> answers_;
  HttpPeer peer_;
};

}  // namespace tavrin::test
