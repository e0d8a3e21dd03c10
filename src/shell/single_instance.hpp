// One running instance per user. The first launch takes a lock file in the
// user's runtime folder and listens on a local socket beside it; a later
// launch finds the lock taken, sends its working folder and arguments over
// the socket, waits until the running instance has handled them, and ends.
#pragma once
#include "app/hand_over.hpp"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace tavrin::shell {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    first,        // this process listens for later launches
    handed_over,  // the running instance has this launch's message: end now
    unreachable,  // an instance runs but could not take the message: end, for two would share one desk
    alone,        // no running instance could be reached or none can listen: run without hand-overs
  };
  struct Claim {
    Role role;
    std::unique_ptr<SingleInstance> instance;  // with Role::first
  };

  // Main thread, once the Qt application object exists. `name` names the lock
  // and the socket; `own` is what this launch hands over when another runs.
  static Claim claim(const QString& name, const app::HandOver& own);

  // Gets each hand-over on the main thread; the sender is answered after it.
  void on_hand_over(std::function<void(app::HandOver)> receiver) { receiver_ = std::move(receiver); }

  ~SingleInstance() override;

 private:
  SingleInstance(int lock_fd, QLocalServer* server);
  void accept();
  void read(QLocalSocket* socket, const std::shared_ptr<QByteArray>& buffer);

  int lock_fd_;
  QLocalServer* server_;
  std::function<void(app::HandOver)> receiver_;
};

// The user's runtime folder: $XDG_RUNTIME_DIR, or a folder of our own under
// the temporary folder, made with mode 0700; either must be a folder owned by
// the user that no one else may enter.
core::Result<QString> private_runtime_folder(const QString& name);

}  // namespace tavrin::shell
