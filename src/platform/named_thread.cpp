/*
 * Starts POSIX threads through pthread_create, passing a heap-held Start record with the shortened
 * name and the body. In run the new thread takes ownership of that record, names itself and runs
 * the body. NamedThread keeps the id and a started flag; join, detach and moves clear the flag, so
 * each thread is joined or detached at most once.
 */
#include "platform/named_thread.hpp"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <system_error>
#include <utility>

namespace tavrin::platform {
namespace {

// Linux keeps 16 bytes for a thread name, the terminating NUL included.
constexpr std::size_t kMaxNameBytes = 15;

// The name cut to what Linux keeps, without splitting a UTF-8 sequence.
std::string system_thread_name(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  std::size_t end = kMaxNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

struct Start {
  std::string name;
  std::function<void()> body;
};

// Being noexcept, an exception escaping the body ends the process. The unique_ptr frees the Start
// record once the body returns.
void* run(void* raw) noexcept {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  ::pthread_setname_np(::pthread_self(), start->name.c_str());
  start->body();
  return nullptr;
}

std::size_t usable_stack_size(std::size_t requested) {
  // Sizes below the system minimum are raised to it and then rounded up to whole pages: 10000
  // bytes with 4096-byte pages gives 12288.
  std::size_t size = std::max<std::size_t>(requested, PTHREAD_STACK_MIN);
  long page = ::sysconf(_SC_PAGESIZE);
  // When sysconf fails, 4096 is used as the page size.
  std::size_t page_size = page > 0 ? static_cast<std::size_t>(page) : 4096;
  return (size + page_size - 1) / page_size * page_size;
}

std::unexpected<std::string> system_failure(int code) { return core::fail(std::system_category().message(code)); }

}  // namespace

NamedThread::NamedThread(NamedThread&& other) noexcept
    : id_(other.id_), started_(std::exchange(other.started_, false)) {}

// A thread already held here is joined before the other one is taken over.
NamedThread& NamedThread::operator=(NamedThread&& other) noexcept {
  if (this != &other) {
    if (started_) join();
    id_ = other.id_;
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

NamedThread::~NamedThread() {
  if (started_) join();
}

void NamedThread::join() {
  if (!started_) return;
  ::pthread_join(id_, nullptr);
  started_ = false;
}

void NamedThread::detach() {
  if (!started_) return;
  ::pthread_detach(id_);
  started_ = false;
}

core::Result<NamedThread> spawn_thread(const std::string& name, std::size_t stack_bytes,
                                       std::function<void()> body) {
  pthread_attr_t attr;
  if (int code = ::pthread_attr_init(&attr); code != 0) return system_failure(code);
  auto destroy = [](pthread_attr_t* a) { ::pthread_attr_destroy(a); };
  // The attributes are destroyed on every return path, failures included.
  std::unique_ptr<pthread_attr_t, decltype(destroy)> attr_owner(&attr, destroy);
  if (stack_bytes != 0) {
    if (int code = ::pthread_attr_setstacksize(&attr, usable_stack_size(stack_bytes)); code != 0) {
      return system_failure(code);
    }
  }
  auto start = std::make_unique<Start>(Start{system_thread_name(name), std::move(body)});
  pthread_t id{};
  if (int code = ::pthread_create(&id, &attr, &run, start.get()); code != 0) return system_failure(code);
  // Ownership passes to the new thread only once pthread_create has succeeded; on failure the
  // unique_ptr frees the record.
  start.release();
  NamedThread thread;
  thread.id_ = id;
  thread.started_ = true;
  return thread;
}

}  // namespace tavrin::platform
