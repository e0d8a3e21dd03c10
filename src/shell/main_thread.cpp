#include "shell/main_thread.hpp"

#include <QMetaObject>

namespace tavrin::shell {

bool MainThreadQueue::post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (!receiver_) return false;
  // Queued: runs in the receiver's (the main) thread's event loop. Qt drops
  // it if the receiver is destroyed first, which close() precedes.
  return QMetaObject::invokeMethod(receiver_, std::move(work), Qt::QueuedConnection);
}

void MainThreadQueue::close() {
  std::lock_guard lock(mutex_);
  receiver_ = nullptr;
}

}  // namespace tavrin::shell
