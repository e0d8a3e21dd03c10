/*
 * Tears down a camcorder session by aborting its tasks and shutting its socket. hcrop_drop takes
 * each lock in turn and releases the task list before it locks the connection; the two plain
 * helpers serve callers that already hold those locks.
 */
#include "transport/hcrop/hcrop_drop.hpp"

#include <boost/asio.hpp>

namespace tavrin::transport {
namespace asio = boost::asio;

void abort_session_tasks(std::vector<core::TaskHandle>& tasks) {
  // The handles are cleared after aborting, so a later drop finds nothing left to abort.
  for (auto& task : tasks) task.abort();
  tasks.clear();
}

void shut_connection(std::optional<HcropConnection>& connection) {
  if (!connection) return;
  boost::system::error_code ignored;
  // A shutdown error is ignored, and the connection is forgotten either way.
  connection->writer->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  connection.reset();
}

asio::awaitable<void> hcrop_drop(std::shared_ptr<HcropSession> session) {
  {
    auto tasks = co_await session->tasks.lock();
    abort_session_tasks(*tasks);
  }
  auto connection = co_await session->connection.lock();
  shut_connection(*connection);
}

}  // namespace tavrin::transport
