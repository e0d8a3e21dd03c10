/*
 * Checks spawn_thread, which starts a thread with a given name and stack size and returns a
 * joinable handle or error text. Each thread inspects itself through pthread queries. The tests
 * cover name truncation, tiny and default stacks, joining on destruction, detaching, and a stack
 * too large to allocate.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/named_thread.hpp"

namespace {

using tavrin::platform::spawn_thread;

// What the new thread sees of itself. It is copied out so the test thread can check it after join.
struct Seen {
  std::string name;
  std::size_t stack = 0;
};

Seen inspect_current_thread() {
  Seen seen;
  char name[64] = {};
  // Linux thread names hold at most 15 bytes plus a terminator, so a 64-byte buffer never cuts a
  // name short.
  pthread_getname_np(pthread_self(), name, sizeof name);
  seen.name = name;
  pthread_attr_t attr;
  // If the attributes cannot be read, stack stays 0 and the size check below fails.
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &seen.stack);
    pthread_attr_destroy(&attr);
  }
  return seen;
}

TEST(NamedThread, RunsWithTheGivenNameAndStack) {
  // "tavrin-midi-scan" has 16 bytes and loses its last one. In the third case, the two-byte
  // character after 14 ASCII bytes would be split at the 15-byte limit, so the whole character is
  // dropped.
  const std::pair<std::string, std::string> names[] = {
      {"tavrin-midi-scan", "tavrin-midi-sca"},
      {"ndi-recv-3", "ndi-recv-3"},
      // A name cut inside a UTF-8 sequence loses the whole character.
      {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},
  };
  for (const auto& [name, expected] : names) {
    Seen seen;
    auto thread = spawn_thread(name, 8u << 20, [&seen] { seen = inspect_current_thread(); });
    ASSERT_TRUE(thread.has_value()) << thread.error();
    EXPECT_TRUE(thread->joinable());
    thread->join();
    EXPECT_FALSE(thread->joinable());
    EXPECT_EQ(seen.name, expected);
    // GE rather than EQ lets the reported stack size exceed the 8 MiB requested.
    EXPECT_GE(seen.stack, 8u << 20);
  }
}

TEST(NamedThread, TinyAndDefaultStacksAreAccepted) {
  // 0 stands for the default size, while 1 and 12345 are far below a usable stack. spawn_thread
  // must still start the thread for each of them.
  for (std::size_t stack : {std::size_t{0}, std::size_t{1}, std::size_t{12345}}) {
    std::atomic<bool> ran = false;
    auto thread = spawn_thread("t", stack, [&ran] { ran = true; });
    ASSERT_TRUE(thread.has_value()) << stack << ": " << thread.error();
    thread->join();
    EXPECT_TRUE(ran) << stack;
  }
}

TEST(NamedThread, DestroyingAHandleJoinsAndDetachedThreadsRunOn) {
  std::atomic<bool> done = false;
  {
    // Leaving the block destroys the handle, which joins. So done is already true afterwards, even
    // though the thread slept 20 ms.
    auto thread = spawn_thread("joined", 0, [&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done = true;
    });
    ASSERT_TRUE(thread.has_value());
  }
  EXPECT_TRUE(done);

  std::atomic<bool> detached_ran = false;
  auto thread = spawn_thread("detached", 0, [&detached_ran] { detached_ran = true; });
  ASSERT_TRUE(thread.has_value());
  thread->detach();
  EXPECT_FALSE(thread->joinable());
  // Nothing joins the detached thread, so the test polls for up to about 5 s until it has run.
  for (int i = 0; i < 1000 && !detached_ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(detached_ran);
}

TEST(NamedThread, ImpossibleStackIsReportedAsText) {
  // A 2^62-byte stack cannot be allocated, so spawn_thread returns error text rather than a
  // thread.
  auto thread = spawn_thread("huge", std::size_t{1} << 62, [] {});
  ASSERT_FALSE(thread.has_value());
  EXPECT_FALSE(thread.error().empty());
}

}  // namespace
