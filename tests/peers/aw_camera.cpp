/*
 * Serves HTTP requests by splitting each target into a CGI name and a command, then taking the
 * reply from a table of queued answers. The reply callback runs on the HTTP peer's side, while
 * answer and answer_in_turn run on the test's thread, so the table is shared under mutex_. A
 * request that matches nothing is answered "er1".
 */
#include "peers/aw_camera.hpp"

namespace tavrin::test {
namespace {

// "/cgi-bin/aw_cam?cmd=QSH&res=1" -> {"aw_cam", "QSH"}
std::pair<std::string, std::string> split_target(const std::string& target) {
  constexpr std::string_view kPrefix = "/cgi-bin/";
  // A malformed target yields an empty pair, which matches no entry unless one was registered
  // under empty names.
  if (target.rfind(kPrefix, 0) != 0) return {};
  std::size_t query = target.find("?cmd=");
  std::size_t end = target.rfind("&res=1");
  if (query == std::string::npos || end == std::string::npos || end < query) return {};
  // `query + 5` skips "?cmd="; the command is taken as sent, still percent-encoded.
  return {target.substr(kPrefix.size(), query - kPrefix.size()), target.substr(query + 5, end - query - 5)};
}

}  // namespace

// peer_ is declared after mutex_ and answers_, so both exist before the callback can run.
AwCamera::AwCamera() : peer_([this](const HttpPeerRequest& request) { return reply_to(request); }) {}

void AwCamera::answer(const std::string& cgi, const std::string& command, Answer answer) {
  std::lock_guard lock(mutex_);
  // Replaces any queued answers for the key with this single one.
  answers_[{cgi, command}] = {std::move(answer)};
}

void AwCamera::answer_in_turn(const std::string& cgi, const std::string& command, std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
  answers_[{cgi, command}] = std::deque<Answer>(answers.begin(), answers.end());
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
    if (auto found = answers_.find(split_target(request.target)); found != answers_.end() && !found->second.empty()) {
      auto& turns = found->second;
      answer = turns.front();
      // The last answer is never popped, so it repeats for every later request.
      if (turns.size() > 1) turns.pop_front();
    }
  }
  return play(answer, {{"Content-Type", "text/plain"}});
}

}  // namespace tavrin::test
