/*
 * Keeps one running instance per user with an exclusive flock on a file in a private runtime
 * folder and a local socket beside it. The first launch to take the lock listens on the socket. A
 * later launch fails to lock, sends its encoded working folder and arguments as one
 * length-prefixed frame, and waits for a one-byte answer. The running instance buffers each
 * connection until a whole frame has arrived, decodes it, passes it to the receiver, answers and
 * disconnects. A failure to set up the folder, lock or socket leaves the launch running alone,
 * without the hand-over.
 */
#include "shell/single_instance.hpp"

#include "core/app_log.hpp"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin::shell {
namespace {

constexpr int kConnectAttempts = 15;
constexpr int kConnectWaitMs = 100;
constexpr int kAnswerWaitMs = 5000;
constexpr int kReceiveLimitMs = 5000;
constexpr char kHandled = 1;

// A path passes only as a real folder (lstat, so a symlink fails the folder test), owned by this
// user, with no group or other permission bits: 0700 passes, 0750 fails.
core::Result<void> check_private_folder(const QByteArray& path) {
  struct stat info{};
  if (::lstat(path.constData(), &info) != 0) return core::fail(path.toStdString() + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return core::fail(path.toStdString() + " is not a folder");
  if (info.st_uid != ::getuid()) return core::fail(path.toStdString() + " belongs to another user");
  if ((info.st_mode & 077) != 0) return core::fail(path.toStdString() + " is open to other users");
  return {};
}

void report(const std::string& line) { core::log_warning("single instance: " + line); }

// The message framed for the socket: its length (4 bytes, big-endian), then the text.
QByteArray framed(const std::string& text) {
  // Four bytes are reserved and overwritten with the length, so a 10-byte text makes a 14-byte
  // frame starting 00 00 00 0A.
  QByteArray frame(4, '\0');
  qToBigEndian<quint32>(static_cast<quint32>(text.size()), frame.data());
  frame.append(text.data(), static_cast<qsizetype>(text.size()));
  return frame;
}

// Sends `own` to the running instance and waits for its answer.
bool hand_over(const QString& socket_path, const app::HandOver& own) {
  const std::string text = app::encode_hand_over(own);
  if (text.size() > app::kHandOverLimit) {
    report("the arguments are too long to hand over");
    return false;
  }
  QLocalSocket socket;
  // The running instance may hold the lock a moment before it listens.
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    socket.connectToServer(socket_path);
    if (socket.waitForConnected(kConnectWaitMs)) break;
    socket.abort();
    QThread::msleep(kConnectWaitMs);
  }
  if (socket.state() != QLocalSocket::ConnectedState) {
    report("the running instance does not listen");
    return false;
  }
  socket.write(framed(text));
  if (!socket.waitForBytesWritten(kAnswerWaitMs)) {
    report("the running instance did not take the message");
    return false;
  }
  // The answer comes once the running instance has handled the message.
  if (!socket.waitForReadyRead(kAnswerWaitMs)) report("the running instance did not answer");
  socket.disconnectFromServer();
  return true;
}

}  // namespace

core::Result<QString> private_runtime_folder(const QString& name) {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  // XDG_RUNTIME_DIR is used only when it passes the same checks; otherwise a per-user folder under
  // the temporary path, named with the uid, is made or reused.
  if (!runtime.isEmpty() && check_private_folder(runtime)) return QString::fromLocal8Bit(runtime);
  const QByteArray own =
      QDir::tempPath().toLocal8Bit() + '/' + name.toLocal8Bit() + '-' + QByteArray::number(::getuid());
  // EEXIST is accepted so a folder from an earlier run is reused; the check that follows rejects
  // one that another user owns or that is open to others.
  if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
    return core::fail(own.toStdString() + ": " + std::strerror(errno));
  if (auto checked = check_private_folder(own); !checked) return core::fail(checked.error());
  return QString::fromLocal8Bit(own);
}

SingleInstance::Claim SingleInstance::claim(const QString& name, const app::HandOver& own) {
  auto folder = private_runtime_folder(name);
  if (!folder) {
    report(folder.error());
    return {Role::alone, nullptr};
  }
  const QString base = *folder + u'/' + name;
  const QByteArray lock_path = (base + QStringLiteral(".lock")).toLocal8Bit();
  const QString socket_path = base + QStringLiteral(".socket");
  const int fd = ::open(lock_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    report(lock_path.toStdString() + ": " + std::strerror(errno));
    return {Role::alone, nullptr};
  }
  // Whoever holds the lock is the running instance; the lock goes with its process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    // A held lock means an instance runs, so this launch never starts a second one: it either
    // hands over or reports the instance as unreachable.
    return {hand_over(socket_path, own) ? Role::handed_over : Role::unreachable, nullptr};
  }
  auto* server = new QLocalServer();
  // UserAccessOption limits the socket file to the same user.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left by an instance that died is ours to replace.
  QLocalServer::removeServer(socket_path);
  if (!server->listen(socket_path)) {
    report(socket_path.toStdString() + ": " + server->errorString().toStdString());
    delete server;
    ::close(fd);
    return {Role::alone, nullptr};
  }
  // The lock descriptor stays open for the instance's life, and closing it in the destructor
  // releases the lock.
  return {Role::first, std::unique_ptr<SingleInstance>(new SingleInstance(fd, server))};
}

SingleInstance::SingleInstance(int lock_fd, QLocalServer* server) : lock_fd_(lock_fd), server_(server) {
  // With the server as its child, the instance deletes it.
  server_->setParent(this);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
  server_->close();
  ::close(lock_fd_);
}

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A sender that stalls is cut off.
    QTimer::singleShot(kReceiveLimitMs, socket, [socket] { socket->abort(); });
    // Each connection gets its own buffer, shared by the readyRead handler and the direct read
    // below, which picks up bytes already waiting.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] { read(socket, buffer); });
    read(socket, buffer);
  }
}

void SingleInstance::read(QLocalSocket* socket, const std::shared_ptr<QByteArray>& buffer) {
  // Asks only for what completes the largest frame (4 bytes plus kHandOverLimit), so the buffer
  // never grows past one frame.
  buffer->append(socket->read(4 + static_cast<qint64>(app::kHandOverLimit) - buffer->size()));
  if (buffer->size() < 4) return;
  const quint32 length = qFromBigEndian<quint32>(buffer->constData());
  // A declared length over the limit aborts at once, without waiting for the body.
  if (length > app::kHandOverLimit) return socket->abort();
  // Waits for more until the body is complete: a length of 20 needs 24 buffered bytes.
  if (static_cast<quint32>(buffer->size() - 4) < length) return;
  auto message = app::decode_hand_over(std::string_view(buffer->constData() + 4, length));
  buffer->clear();
  if (!message) {
    report(message.error());
    return socket->abort();
  }
  // Without a receiver the message is dropped but still answered, so the sender ends either way.
  if (receiver_) receiver_(std::move(*message));
  socket->write(&kHandled, 1);
  socket->disconnectFromServer();
}

}  // namespace tavrin::shell
