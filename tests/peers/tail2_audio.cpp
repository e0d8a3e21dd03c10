/*
 * Keeps one JSON object per audio input setting, keyed by the last part of its path. answer reads
 * a setting or merges a PUT into it under the mutex. set replaces a setting outright, and
 * answer_puts changes the body every accepted PUT gets.
 */
#include "peers/tail2_audio.hpp"

namespace tavrin::test {

Tail2Audio::Tail2Audio()
    : settings_{{"volume", {{"volume", 80}}},
                {"mute", {{"enable", false}}},
                {"agc", {{"enable", false}}},
                {"enc", {{"enable", true}, {"level", "weak"}}},
                {"aux", {{"source", "micIn"}}}} {}

std::optional<CannedAnswer> Tail2Audio::answer(const HttpPeerRequest& request) {
  constexpr std::string_view kPrefix = "/camera/sdk/audio/input/";
  if (!request.target.starts_with(kPrefix)) return std::nullopt;
  // The name is everything after the prefix, further slashes included, so "volume/x" finds no
  // setting.
  const std::string name = request.target.substr(kPrefix.size());
  std::lock_guard lock(mutex_);
  const auto setting = settings_.find(name);
  if (setting == settings_.end()) return std::nullopt;
  if (request.method == "GET") return CannedAnswer{.body = setting->second.dump()};
  if (request.method != "PUT") return CannedAnswer{.body = R"({"detail":"Method Not Allowed"})", .status = 405};
  // Parsed without exceptions; a malformed body yields a discarded value, which is not an object
  // and gets 400.
  const auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return CannedAnswer{.body = R"({"detail":"Bad Request"})", .status = 400};
  // A shallow merge: the body's top-level keys overwrite, and keys it leaves out keep their
  // values.
  for (const auto& [key, value] : body.items()) setting->second[key] = value;
  return CannedAnswer{.body = put_reply_};
}

void Tail2Audio::set(const std::string& name, nlohmann::json reply) {
  std::lock_guard lock(mutex_);
  settings_[name] = std::move(reply);
}

void Tail2Audio::answer_puts(std::string body) {
  std::lock_guard lock(mutex_);
  put_reply_ = std::move(body);
}

}  // namespace tavrin::test
