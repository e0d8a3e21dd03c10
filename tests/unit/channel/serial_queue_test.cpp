/*
 * Checks that a SerialQueue runs jobs one at a time on its strand, and what becomes of a job when
 * the task that queued it is aborted. Each job notes its start and end in a shared Journal.
 * Optionally, a job waits on a WakeSignal first, which lets the test keep a job running for as
 * long as it needs.
 */
#include "channel/runtime/serial_queue.hpp"
#include "core/runtime.hpp"
#include "core/task_handle.hpp"
#include "core/wake_signal.hpp"
#include "support/eventually.hpp"

#include <boost/asio/strand.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace tavrin::channel::test {
namespace {

// Guarded by a mutex because jobs run on a four-thread runtime while the test thread reads the
// entries.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> entries;
  void add(std::string entry) {
    std::lock_guard lock(mutex);
    entries.push_back(std::move(entry));
  }
  std::vector<std::string> read() {
    std::lock_guard lock(mutex);
    return entries;
  }
};

// Notes its start, waits for the gate when it has one, notes its end.
boost::asio::awaitable<void> job(Journal& journal, std::string name, core::WakeSignal* gate) {
  journal.add(name + " starts");
  if (gate) co_await gate->wait();
  journal.add(name + " ends");
}

// Builds the job coroutine first and then hands it to the queue, so the queue decides when its
// body starts.
boost::asio::awaitable<void> call(SerialQueue& queue, Journal& journal, std::string name, core::WakeSignal* gate) {
  auto body = job(journal, std::move(name), gate);
  co_await queue.run(std::move(body));
}

TEST(SerialQueue, JobsRunOneAtATimeAndACallerThatGoesTakesItsJobAlong) {
  core::Runtime runtime(4);
  SerialQueue queue(boost::asio::make_strand(runtime.executor()));
  Journal journal;
  core::WakeSignal never;
  // The first job waits on a signal that is never woken, so it holds the queue until its caller is
  // aborted.
  auto first = core::TaskHandle::spawn(runtime.executor(), call(queue, journal, "first", &never));
  ASSERT_TRUE(tavrin::test::eventually([&] { return journal.read().size() == 1; }));
  auto second = core::TaskHandle::spawn(runtime.executor(), call(queue, journal, "second", nullptr));
  auto third = core::TaskHandle::spawn(runtime.executor(), call(queue, journal, "third", nullptr));
  // The second caller goes while its job waits, the first while its job runs.
  second.abort();
  ASSERT_TRUE(tavrin::test::eventually([&] { return second.finished(); }));
  first.abort();
  ASSERT_TRUE(tavrin::test::eventually([&] { return first.finished() && third.finished(); }));
  // The second job never started, and the first never ended. The third ran in full once the first
  // caller was gone.
  EXPECT_EQ(journal.read(), (std::vector<std::string>{"first starts", "third starts", "third ends"}));
}

}  // namespace
}  // namespace tavrin::channel::test
