// A stand-in Tail 2's audio input: GET /camera/sdk/audio/input/<name> answers
// the setting as it stands and PUT stores the body's keys into it, so that a
// change reads back as made. A PUT answers {"code":200} unless told otherwise
// (any body, with or without "code").
#pragma once
#include "peers/http_peer.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace tavrin::test {

class Tail2Audio {
 public:
  // micIn at volume 80, unmuted, no automatic gain, weak noise reduction.
  Tail2Audio();

  // The answer to a request under /camera/sdk/audio/input/; none for any
  // other path or a setting the camera does not have.
  std::optional<CannedAnswer> answer(const HttpPeerRequest& request);

  // What GET <name> answers from now on.
  void set(const std::string& name, nlohmann::json reply);
  // The body every PUT answers with from now on.
  void answer_puts(std::string body);

 private:
  std::mutex mutex_;
  std::map<std::string, nlohmann::json> settings_;
  std::string put_reply_ = R"({"code":200})";
};

}  // namespace tavrin::test
