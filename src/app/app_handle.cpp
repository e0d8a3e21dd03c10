#include "app/app_handle.hpp"

#include "core/runtime.hpp"

namespace tavrin::app {

void AppHandle::spawn(boost::asio::awaitable<void> task) const { tasks->spawn(runtime->executor(), std::move(task)); }

void shut_down(const AppHandle& app, std::chrono::steady_clock::duration grace) {
  app.tasks->close(grace);
  app.runtime->stop();
}

}  // namespace tavrin::app
