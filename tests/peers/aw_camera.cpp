#include "peers/aw_camera.hpp"

#include "net/http_status.hpp"

namespace tavrin::test {
namespace {

// "/cgi-bin/aw_cam?cmd=QSH&res=1" -> {"aw_cam", "QSH"}
std::pair<std::string, std::string> split_target(const std::string& target) {
  constexpr std::string_view kPrefix = "/cgi-bin/";
  if (target.rfind(kPrefix, 0) != 0) return {};
  std::size_t query = target.find("?cmd=");
  std::size_t end = target.rfind("&res=1");
  if (query == std::string::npos || end == std::string::npos || end < query) return {};
  return {target.substr(kPrefix.size(), query - kPrefix.size()), target.substr(query + 5, end - query - 5)};
}

}  // namespace

AwCamera::AwCamera() : peer_([this](const HttpPeerRequest& request) { return reply_to(request); }) {}

void AwCamera::answer(const std::string& cgi, const std::string& command, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[{cgi, command}] = std::move(answer);
}

std::vector<std::string> AwCamera::targets() const {
  std::vector<std::string> out;
  for (const auto& request : peer_.requests()) out.push_back(request.target);
  return out;
}

HttpPeerReply AwCamera::reply_to(const HttpPeerRequest& request) {
  Answer answer{.body = "er1"};
  {
    std::lock_guard lock(mutex_);
    if (auto found = answers_.find(split_target(request.target)); found != answers_.end()) answer = found->second;
  }
  if (answer.silent) return HttpPeerReply::silence();
  std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "text/plain"}};
  HttpPeerReply reply;
  if (answer.stall_body) {
    headers.emplace_back("Content-Length", std::to_string(answer.body.size() + 10));
    reply.pieces.push_back({answer.delay, http_head(answer.status, net::standard_reason_phrase(answer.status), headers) + answer.body});
    reply.hold = true;
  } else {
    reply.pieces.push_back({answer.delay, http_response(answer.status, net::standard_reason_phrase(answer.status), answer.body, headers)});
  }
  return reply;
}

}  // namespace tavrin::test
