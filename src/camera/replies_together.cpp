#include "camera/replies_together.hpp"

#include "core/task_set.hpp"

#include <boost/asio/this_coro.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::camera {
namespace {

namespace asio = boost::asio;
using Numbered = std::pair<std::size_t, core::Result<nlohmann::json>>;

asio::awaitable<Numbered> numbered(std::size_t index, JsonRequest request) {
  auto reply = co_await std::move(request);
  co_return Numbered(index, std::move(reply));
}

}  // namespace

asio::awaitable<core::Result<std::vector<nlohmann::json>>> replies_together(std::vector<JsonRequest> requests) {
  core::TaskSet<Numbered> running(co_await asio::this_coro::executor);
  for (std::size_t index = 0; index < requests.size(); ++index)
    running.spawn(numbered(index, std::move(requests[index])));
  // In the order they end: the first failure decides and aborts the others.
  // The set is drained either way, so no request outlives what it refers to.
  std::optional<std::string> failure;
  std::vector<nlohmann::json> replies(requests.size());
  while (auto ended = co_await running.next()) {
    auto& [index, reply] = *ended;
    if (failure) continue;
    if (!reply) {
      failure = std::move(reply.error());
      running.abort_all();
      continue;
    }
    replies[index] = std::move(*reply);
  }
  if (failure) co_return std::unexpected(std::move(*failure));
  co_return replies;
}

}  // namespace tavrin::camera
