// Hands work to the main thread (or to the thread of another receiver, as the
// page socket does) from any thread while the receiver lives. Work posted
// after close() is dropped.
#pragma once
#include <QObject>

#include <functional>
#include <mutex>

namespace tavrin::shell {

class MainThreadQueue {
 public:
  // `receiver` lives on the main thread until close() has been called.
  explicit MainThreadQueue(QObject* receiver) : receiver_(receiver) {}

  // Safe from any thread. Returns false when the shell has closed.
  bool post(std::function<void()> work);

  // Main thread, before the receiver goes: later posts are dropped.
  void close();

 private:
  std::mutex mutex_;
  QObject* receiver_;
};

}  // namespace tavrin::shell
