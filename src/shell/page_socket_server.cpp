#include "shell/page_socket_server.hpp"

#include "app/dispatcher.hpp"
#include "context/window_permissions.hpp"
#include "core/json_reader.hpp"
#include "shell/main_thread.hpp"

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace tavrin::shell {

namespace {

constexpr qsizetype kMaxRequestHead = 8192;
constexpr int kHandshakeMs = 10000;
constexpr qint64 kMaxIncomingMessage = 4 * 1024 * 1024;

QString random_token() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// Compares without stopping at the first difference.
bool same_secret(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// The request target's token and the Origin header of an upgrade request head.
struct RequestHead {
  QByteArray token;
  QByteArray origin;
};

std::optional<RequestHead> read_request_head(const QByteArray& head) {
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> request = lines.front().trimmed().split(' ');
  if (request.size() != 3 || request[0] != "GET") return std::nullopt;
  RequestHead read;
  read.token = QUrlQuery(QUrl::fromEncoded(request[1]).query()).queryItemValue(QStringLiteral("token")).toUtf8();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0 && lines[i].left(colon).trimmed().toLower() == "origin")
      read.origin = lines[i].mid(colon + 1).trimmed();
  }
  return read;
}

// The parts of a text message the socket acts on, as far as they were read.
struct PageMessage {
  std::optional<nlohmann::json> channel;
  std::optional<nlohmann::json> call;
  std::optional<nlohmann::json> command;
  std::optional<core::Result<app::CommandArgs>> args;
};

// Reads a text message into `message`; false when it is not one JSON object
// (what was read before the fault stays in `message`). Other keys are skipped.
bool read_page_message(std::string_view text, PageMessage& message) {
  core::JsonReader in = core::JsonReader::without_positions(text);
  auto read = in.read_map([&message](std::string key, core::JsonReader& value) -> core::Result<void> {
    if (key == "args") {
      message.args = app::read_command_args(value);
      if (!*message.args) return core::fail(message.args->error());
      return {};
    }
    std::optional<nlohmann::json>* field = key == "channel" ? &message.channel
                                           : key == "call"  ? &message.call
                                           : key == "command" ? &message.command
                                                              : nullptr;
    if (!field) return value.skip_value();
    auto read_value = value.read_value();
    if (!read_value) return core::fail(std::move(read_value.error()));
    *field = std::move(*read_value);
    return {};
  });
  return read && in.finish();
}

}  // namespace

// A binary message not yet given to its connection's socket.
struct WaitingMessage {
  std::optional<std::uint8_t> picture_of;  // a picture's stream: a newer picture of it takes its place
  QByteArray bytes;
};

// One upgraded connection. The counts are read from any thread, the waiting
// messages are under their lock; the rest belongs to the socket thread.
//
// The socket takes the waiting messages only once it has written everything
// it holds, so a page that reads slower than pictures come finds at most one
// picture a stream waiting, the newest, and never a backlog of old ones.
// Other messages (levels) wait in order and are all sent; command replies do
// not wait here at all.
struct PageConnection {
  QPointer<QWebSocket> socket;
  std::atomic<std::int64_t> unwritten{0};  // in the socket's write buffer
  std::atomic<int> unanswered{0};          // command calls waiting for their replies
  std::optional<std::uint64_t> channel;    // the frame channel it named
  std::string origin;                      // the page's, from the upgrade request
  std::mutex waiting_mutex;
  std::deque<WaitingMessage> waiting;
  std::int64_t waiting_bytes = 0;
  bool write_posted = false;  // a write_waiting call is on its way to the socket thread
};

namespace {

// Socket thread: gives every waiting message to the socket, unless it still
// holds bytes; then its bytesWritten signal calls again once it has none.
void write_waiting(PageConnection& connection) {
  std::deque<WaitingMessage> batch;
  {
    std::lock_guard lock(connection.waiting_mutex);
    connection.write_posted = false;
    if (!connection.socket || connection.socket->bytesToWrite() > 0) return;
    batch.swap(connection.waiting);
    // Still counted against the backlog until the socket reports its own.
    connection.unwritten.fetch_add(connection.waiting_bytes);
    connection.waiting_bytes = 0;
  }
  for (const WaitingMessage& message : batch) connection.socket->sendBinaryMessage(message.bytes);
  connection.unwritten.store(connection.socket->bytesToWrite());
}

// Socket thread: a text message goes to the system at once. The socket would
// otherwise only buffer it and write on its event loop's next pass, when the
// system says the socket is writable: one more wait per reply.
void send_text_now(QWebSocket& socket, const QString& text) {
  socket.sendTextMessage(text);
  socket.flush();
}

}  // namespace

struct PageSocketServer::State {
  context::PageSource source;
  QString origin;
  CallHandler calls;
  PageSocketAddress address;
  QThread thread;
  QObject* context = new QObject;  // lives on `thread`
  // Work for `thread`; replies hold it, so it outlives the state.
  std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>(context);
  QTcpServer* tcp = nullptr;
  QWebSocketServer* upgrader = nullptr;
  std::set<QTcpSocket*> waiting;  // connections before their upgrade
  std::mutex mutex;
  std::map<std::uint64_t, std::shared_ptr<PageConnection>> channels;

  ~State() { delete context; }

  // Socket thread: listens; an error text on failure.
  QString listen();
  void take_connections();
  void examine(QTcpSocket* socket);
  void refuse(QTcpSocket* socket);
  void take_upgrades();
  void receive_text(const std::shared_ptr<PageConnection>& connection, const QString& text);
  void take_call(const std::shared_ptr<PageConnection>& connection, std::uint64_t id, std::string command,
                 core::Result<app::CommandArgs> args);
  void name_channel(const std::shared_ptr<PageConnection>& connection, std::uint64_t channel);
  void drop(const std::shared_ptr<PageConnection>& connection);
  // Any thread: queues a binary message for the connection that named `channel`.
  bool enqueue(core::PageChannelId channel, std::optional<std::uint8_t> picture_of,
               std::span<const std::uint8_t> bytes);
  void close_all();
};

QString PageSocketServer::State::listen() {
  tcp = new QTcpServer(context);
  upgrader = new QWebSocketServer(QStringLiteral("tavrin"), QWebSocketServer::NonSecureMode, context);
  if (!tcp->listen(QHostAddress::LocalHost, 0)) return tcp->errorString();
  QObject::connect(tcp, &QTcpServer::newConnection, context, [this] { take_connections(); });
  QObject::connect(upgrader, &QWebSocketServer::newConnection, context, [this] { take_upgrades(); });
  address.url = QStringLiteral("ws://127.0.0.1:%1/").arg(tcp->serverPort());
  return {};
}

void PageSocketServer::State::take_connections() {
  while (QTcpSocket* socket = tcp->nextPendingConnection()) {
    // Small level messages must not wait for more bytes to share a packet.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    waiting.insert(socket);
    QObject::connect(socket, &QTcpSocket::readyRead, context, [this, socket] { examine(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, context, [this, socket] {
      if (waiting.erase(socket)) socket->deleteLater();
    });
    QTimer::singleShot(kHandshakeMs, socket, [this, socket] {
      if (waiting.erase(socket)) socket->abort();
    });
    examine(socket);
  }
}

// Reads the request head without taking it from the socket, so that the
// upgrade can read it again once the token and the origin have passed.
void PageSocketServer::State::examine(QTcpSocket* socket) {
  if (!waiting.contains(socket)) return;
  const QByteArray head = socket->peek(kMaxRequestHead);
  const qsizetype end = head.indexOf("\r\n\r\n");
  if (end < 0) {
    if (head.size() >= kMaxRequestHead) refuse(socket);
    return;
  }
  const auto request = read_request_head(head.left(end));
  if (!request || !same_secret(request->token, address.token.toUtf8()) || request->origin != origin.toUtf8())
    return refuse(socket);
  waiting.erase(socket);
  socket->disconnect(context);
  upgrader->handleConnection(socket);
}

void PageSocketServer::State::refuse(QTcpSocket* socket) {
  socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  socket->disconnectFromHost();
}

void PageSocketServer::State::take_upgrades() {
  while (QWebSocket* socket = upgrader->nextPendingConnection()) {
    socket->setParent(context);
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
    auto connection = std::make_shared<PageConnection>();
    connection->socket = socket;
    connection->origin = socket->origin().toStdString();
    QObject::connect(socket, &QWebSocket::bytesWritten, context, [connection] {
      const qint64 unwritten = connection->socket->bytesToWrite();
      connection->unwritten.store(unwritten);
      if (unwritten == 0) write_waiting(*connection);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, context,
                     [this, connection](const QString& text) { receive_text(connection, text); });
    QObject::connect(socket, &QWebSocket::disconnected, context, [this, connection] { drop(connection); });
  }
}

// {"channel": id} names the connection's frame channel; the same text comes
// back once messages for it are taken. {"call": id, "command": name, "args":
// {...}} runs a command; its reply comes back as {"reply": id, "value": …} or
// {"reply": id, "error": text}. Anything else is ignored. The text is read
// with the strict reader, the arguments as the bridge reads them: arguments
// that cannot be read still reach the dispatcher, which rejects the call,
// when the call's id and name came before them.
void PageSocketServer::State::receive_text(const std::shared_ptr<PageConnection>& connection, const QString& text) {
  const std::string utf8 = text.toStdString();
  PageMessage message;
  const bool whole = read_page_message(utf8, message);
  if (message.channel) {
    const nlohmann::json& channel = *message.channel;
    if (!whole || !channel.is_number_unsigned() || channel.get<std::uint64_t>() > 9007199254740991ULL) return;
    name_channel(connection, channel.get<std::uint64_t>());
    send_text_now(*connection->socket, text);
    return;
  }
  if (!message.call || !message.call->is_number_unsigned() || !message.command || !message.command->is_string())
    return;
  const bool unreadable_args = message.args && !*message.args;
  if (!whole && !unreadable_args) return;
  // Arguments that are not a JSON object count as absent for every key.
  take_call(connection, message.call->get<std::uint64_t>(), message.command->get<std::string>(),
            std::move(message.args).value_or(app::CommandArgs{}));
}

void PageSocketServer::State::take_call(const std::shared_ptr<PageConnection>& connection, std::uint64_t id,
                                        std::string command, core::Result<app::CommandArgs> args) {
  // Runs on whichever thread gives the reply; the text goes out on the socket thread.
  auto reply = [connection, queue = queue, id](core::Result<std::string> result) {
    std::string text = R"({"reply":)" + std::to_string(id);
    text += result ? R"(,"value":)" + *result + "}" : R"(,"error":)" + nlohmann::json(result.error()).dump() + "}";
    queue->post([connection, text = QString::fromStdString(text)] {
      connection->unanswered.fetch_sub(1);
      if (connection->socket) send_text_now(*connection->socket, text);
    });
  };
  connection->unanswered.fetch_add(1);
  if (connection->unanswered.load() > kCallsInFlight)
    return reply(core::fail("Command " + command + " refused: too many calls are waiting for their replies"));
  if (auto allowed = context::check_command(command, {"", connection->origin}, source); !allowed)
    return reply(core::fail(allowed.error()));
  if (!calls({command, std::move(args), reply})) reply(core::fail(app::command_not_found_text(command)));
}

void PageSocketServer::State::name_channel(const std::shared_ptr<PageConnection>& connection,
                                           std::uint64_t channel) {
  std::lock_guard lock(mutex);
  if (connection->channel) {
    auto named = channels.find(*connection->channel);
    if (named != channels.end() && named->second == connection) channels.erase(named);
  }
  connection->channel = channel;
  channels[channel] = connection;
}

void PageSocketServer::State::drop(const std::shared_ptr<PageConnection>& connection) {
  {
    std::lock_guard lock(mutex);
    if (connection->channel) {
      auto named = channels.find(*connection->channel);
      if (named != channels.end() && named->second == connection) channels.erase(named);
    }
  }
  if (connection->socket) connection->socket->deleteLater();
}

void PageSocketServer::State::close_all() {
  {
    std::lock_guard lock(mutex);
    channels.clear();
  }
  // Connections first: each holds a socket the listener may also know.
  QObjectList children = context->children();
  std::reverse(children.begin(), children.end());
  qDeleteAll(children);
}

core::Result<std::unique_ptr<PageSocketServer>> PageSocketServer::start(context::PageSource source,
                                                                        CallHandler calls) {
  auto state = std::make_unique<State>();
  state->source = source;
  const std::string_view origin = source.origin();
  state->origin = QString::fromUtf8(origin.data(), static_cast<qsizetype>(origin.size()));
  state->calls = std::move(calls);
  state->address.token = random_token();
  state->thread.setObjectName(QStringLiteral("page-socket"));
  state->context->moveToThread(&state->thread);
  state->thread.start();
  State* raw = state.get();
  std::unique_ptr<PageSocketServer> server(new PageSocketServer(std::move(state)));
  QString error;
  QMetaObject::invokeMethod(raw->context, [raw, &error] { error = raw->listen(); }, Qt::BlockingQueuedConnection);
  if (!error.isEmpty()) return core::fail("the page socket could not listen: " + error.toStdString());
  return server;
}

PageSocketServer::PageSocketServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

PageSocketServer::~PageSocketServer() {
  State* raw = state_.get();
  QMetaObject::invokeMethod(raw->context, [raw] { raw->close_all(); }, Qt::BlockingQueuedConnection);
  raw->queue->close();
  raw->thread.quit();
  raw->thread.wait();
}

const PageSocketAddress& PageSocketServer::address() const { return state_->address; }

bool PageSocketServer::send(core::PageChannelId channel, std::span<const std::uint8_t> bytes) {
  return state_->enqueue(channel, std::nullopt, bytes);
}

bool PageSocketServer::send_picture(core::PageChannelId channel, std::uint8_t stream,
                                    std::span<const std::uint8_t> bytes) {
  return state_->enqueue(channel, stream, bytes);
}

bool PageSocketServer::State::enqueue(core::PageChannelId channel, std::optional<std::uint8_t> picture_of,
                                      std::span<const std::uint8_t> bytes) {
  std::shared_ptr<PageConnection> connection;
  {
    std::lock_guard lock(mutex);
    auto named = channels.find(channel.value);
    if (named == channels.end()) return false;
    connection = named->second;
  }
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  std::lock_guard lock(connection->waiting_mutex);
  auto& waiting = connection->waiting;
  const auto replaced = picture_of ? std::find_if(waiting.begin(), waiting.end(),
                                                  [&](const WaitingMessage& m) { return m.picture_of == picture_of; })
                                   : waiting.end();
  const std::int64_t freed = replaced == waiting.end() ? 0 : replaced->bytes.size();
  if (connection->waiting_bytes - freed + data.size() + connection->unwritten.load() > kBacklogLimit) return false;
  // The socket thread takes the lock before it writes, so it sees this message.
  if (!connection->write_posted) {
    if (!queue->post([connection] { write_waiting(*connection); })) return false;
    connection->write_posted = true;
  }
  connection->waiting_bytes += data.size() - freed;
  if (replaced != waiting.end())
    replaced->bytes = std::move(data);
  else
    waiting.push_back({picture_of, std::move(data)});
  return true;
}

}  // namespace tavrin::shell
