// The camera's settings as PUTs change them.
#include "peers/tail2_camera.hpp"

#include <nlohmann/json.hpp>

namespace tavrin::test {

// Merges an accepted PUT's body into the stored GET answer on the same path, key by key. A path
// without a GET entry, or a body or answer that is not a JSON object, changes nothing.
void Tail2Camera::take_setting(const HttpPeerRequest& request) {
  const auto found = answers_.find({"GET", request.target});
  if (found == answers_.end()) return;
  const auto change = nlohmann::json::parse(request.body, nullptr, false);
  auto setting = nlohmann::json::parse(found->second.body, nullptr, false);
  if (!change.is_object() || !setting.is_object()) return;
  for (const auto& [key, value] : change.items()) setting[key] = value;
  found->second.body = setting.dump();
}

}  // namespace tavrin::test
