// The object each window's page talks to over Qt WebChannel: application
// commands go to the core's command handler, shell operations pass the
// window permission gate, and events and replies come back as signals.
#pragma once
#include "app/invocation.hpp"
#include "context/page_source.hpp"
#include "shell/dialogs.hpp"
#include "shell/main_thread.hpp"
#include "shell/page_socket_server.hpp"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;

namespace tavrin::shell {

// Receives every application command a page calls. Returns false when there
// is no command of that name; otherwise it takes the invocation and resolves
// or rejects its reply once, from any thread.
using CommandHandler = std::function<bool(app::Invocation)>;

// Runs a menu item by id, as if the operator had picked it.
using MenuHandler = std::function<void(const QString& id)>;

class PageBridge : public QObject {
  Q_OBJECT
 public:
  // `socket` is the page socket's address, null when it is not running;
  // `menu` runs the items the page hands over from its shortcuts.
  PageBridge(QString label, QWidget* window, QWebEnginePage* page, context::PageSource source,
             const CommandHandler& handler, const MenuHandler& menu, std::shared_ptr<MainThreadQueue> queue,
             const PageSocketAddress* socket);

  // Hands an event to this window's listeners of that name (main thread).
  void deliver_event(const QString& event, const std::string& payload_json);

  // Called by the page: `args` is the JSON text of the argument object, and
  // the answer comes back as `replied` with the same call id.
  Q_INVOKABLE void invoke(const QString& command, const QString& args, int call_id);
  Q_INVOKABLE void call(const QString& operation, const QString& args, int call_id);

 Q_SIGNALS:
  // `text` is the reply's JSON when `ok`, else the rejection text.
  void replied(int call_id, bool ok, const QString& text);
  // A message for a callback the page registered (events, channel messages).
  void delivered(int callback_id, const QString& message);

 private:
  struct Listener {
    int id;
    QString event;
    int handler;
  };

  std::string origin() const;
  // A reply handle that may be resolved from any thread.
  Reply reply_for(int call_id);
  void answer(int call_id, const core::Result<std::string>& result);
  void run_operation(const std::string& operation, const nlohmann::json& args, Reply reply);

  QString label_;
  QPointer<QWidget> window_;
  QWebEnginePage* page_;
  context::PageSource source_;
  const CommandHandler& handler_;
  const MenuHandler& menu_;
  std::shared_ptr<MainThreadQueue> queue_;
  const PageSocketAddress* socket_;
  std::vector<Listener> listeners_;
  int next_listener_ = 1;
};

}  // namespace tavrin::shell
