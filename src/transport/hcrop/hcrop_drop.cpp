#include <boost/asio.hpp>

#include "transport/hcrop/hcrop_session.hpp"

namespace tavrin::transport {
namespace asio = boost::asio;

asio::awaitable<void> hcrop_drop(std::shared_ptr<HcropSession> session) {
  {
    auto tasks = co_await session->tasks.lock();
    for (auto& task : *tasks) task.abort();
    tasks->clear();
  }
  auto connection = co_await session->connection.lock();
  if (!connection->has_value()) co_return;
  // The shutdown also ends the reader, which shares the socket.
  boost::system::error_code ignored;
  (*connection)->writer->shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  connection->reset();
}

}  // namespace tavrin::transport
