#include "channel/runtime/channel_runtime.hpp"

#include "core/wake_signal.hpp"

#include <exception>

namespace tavrin::channel {
namespace {

struct Outcome {
  core::WakeSignal done;
  std::exception_ptr failure;  // written before `done` is notified
};

// Runs `work` on the channel's strand and tells the waiting caller its end.
boost::asio::awaitable<void> run_and_report(boost::asio::awaitable<void> work, std::shared_ptr<Outcome> outcome) {
  try {
    co_await std::move(work);
  } catch (...) {
    outcome->failure = std::current_exception();
  }
  outcome->done.notify();
}

boost::asio::awaitable<void> wait_for(std::shared_ptr<Outcome> outcome) {
  co_await outcome->done.wait();
  if (outcome->failure) std::rethrow_exception(outcome->failure);
}

}  // namespace

boost::asio::awaitable<void> enter_channel(const std::shared_ptr<ChannelRuntime>& runtime,
                                           boost::asio::awaitable<void> work) {
  auto outcome = std::make_shared<Outcome>();
  runtime->tasks->spawn(runtime->strand, run_and_report(std::move(work), outcome));
  return wait_for(std::move(outcome));
}

}  // namespace tavrin::channel
