/*
 * Creates a thread with the requested stack size, runs `work` on it, and blocks until the work
 * returns; the result only reports whether the thread could be started.
 */
#include "shell/stack_thread.hpp"

#include <cstring>
#include <pthread.h>

namespace tavrin::shell {

namespace {

void* run(void* work) {
  (*static_cast<std::function<void()>*>(work))();
  return nullptr;
}

}  // namespace

core::Result<void> run_on_thread(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  // The thread gets the address of the local `work`, which holds only because the join below waits
  // before this frame ends.
  if (error == 0) error = pthread_create(&thread, &attributes, run, &work);
  pthread_attr_destroy(&attributes);
  if (error != 0) return core::fail(std::strerror(error));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace tavrin::shell
