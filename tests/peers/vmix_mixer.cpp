/*
 * Serves a TCP peer on a loopback port. An io_context on its own thread runs an accept loop that
 * greets each connection and starts a reader that appends that connection's bytes to its own slot
 * of received_. Test calls reach the sockets only through Impl::run, so the open list is touched
 * on that one thread.
 */
#include "peers/vmix_mixer.hpp"

#include <boost/asio.hpp>

#include <array>
#include <future>
#include <thread>

namespace tavrin::test {
namespace asio = boost::asio;
using asio::ip::tcp;

struct VmixMixer::Impl {
  asio::io_context io;
  std::optional<tcp::acceptor> acceptor;
  std::vector<std::shared_ptr<tcp::socket>> open;
  std::thread thread;

  // Runs `job` on the stand-in's thread and waits for it.
  template <typename Job>
  void run(Job job) {
    // The job and its captures are taken by reference, which holds only because the caller blocks
    // on the future until the job has run.
    std::promise<void> done;
    asio::post(io, [&] {
      job();
      done.set_value();
    });
    done.get_future().get();
  }
};

VmixMixer::VmixMixer(std::string greeting) : impl_(std::make_unique<Impl>()) {
  // The guard keeps io.run() from returning while no work is queued; only the destructor's stop()
  // ends it.
  auto work = asio::make_work_guard(impl_->io);
  impl_->thread = std::thread([this, work = std::move(work)] { impl_->io.run(); });
  impl_->run([this] {
    // Port 0 lets the system pick a free port, which is read back before the constructor returns.
    auto& acceptor = impl_->acceptor.emplace(impl_->io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    port_ = acceptor.local_endpoint().port();
  });

  asio::co_spawn(
      impl_->io,
      [this, greeting = std::move(greeting)]() -> asio::awaitable<void> {
        for (;;) {
          auto socket = std::make_shared<tcp::socket>(impl_->io);
          auto [error] = co_await impl_->acceptor->async_accept(*socket, asio::as_tuple(asio::use_awaitable));
          if (error) co_return;
          impl_->open.push_back(socket);
          // The slot is reserved at accept, so connections() counts a connection before it sends
          // anything, and its reader appends to it by index.
          std::size_t index = 0;
          note([&] {
            index = received_.size();
            received_.emplace_back();
          });
          if (!greeting.empty()) {
            boost::system::error_code ignored;
            asio::write(*socket, asio::buffer(greeting), ignored);
          }
          // Holding the shared_ptr keeps the socket alive after close_connections clears the list;
          // the read error that follows ends this reader.
          auto serve = [this, socket, index]() -> asio::awaitable<void> {
            std::array<char, 4096> buffer;
            for (;;) {
              auto [read_error, size] =
                  co_await socket->async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
              if (read_error) co_return;
              note([&] { received_[index].append(buffer.data(), size); });
            }
          };
          asio::co_spawn(impl_->io, std::move(serve), asio::detached);
        }
      },
      asio::detached);
}

VmixMixer::~VmixMixer() {
  impl_->io.stop();
  impl_->thread.join();
}

int VmixMixer::connections() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(received_.size());
}

std::vector<std::string> VmixMixer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void VmixMixer::send(const std::string& bytes) {
  impl_->run([&] {
    for (auto& socket : impl_->open) {
      boost::system::error_code ignored;
      asio::write(*socket, asio::buffer(bytes), ignored);
    }
  });
}

void VmixMixer::close_connections() {
  impl_->run([&] {
    for (auto& socket : impl_->open) {
      boost::system::error_code ignored;
      socket->shutdown(tcp::socket::shutdown_both, ignored);
      socket->close(ignored);
    }
    impl_->open.clear();
  });
}

}  // namespace tavrin::test
