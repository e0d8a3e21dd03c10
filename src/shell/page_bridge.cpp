/*
 * Serves as the object each window's page calls over WebChannel. invoke() checks a command against
 * the window's label, the current origin and the page source, then hands it to the shared command
 * handler; call() checks a shell operation the same way, parses its arguments and runs it here.
 * Every answer goes through reply_for(), which may be called from any thread; it posts back
 * through the queue and emits replied on the main thread. event:listen records listeners that
 * deliver_event() later turns into delivered signals; a new page load clears them.
 */
#include "shell/page_bridge.hpp"

#include "app/dispatcher.hpp"
#include "app/menu_commands.hpp"

#include "context/identity.hpp"
#include "context/window_permissions.hpp"
#include "shell/app_page.hpp"

#include <QDesktopServices>
#include <QUrl>
#include <QWebEnginePage>

namespace tavrin::shell {

namespace {

// Returns the key's value only when its JSON type matches. Either integer kind is accepted when an
// integer is requested, since a parsed 5 is unsigned while a parsed -5 is signed; a float such as
// 5.0 is never accepted.
const nlohmann::json* field(const nlohmann::json& args, const char* key, nlohmann::json::value_t type) {
  auto it = args.find(key);
  if (it == args.end()) return nullptr;
  if (it->type() == type) return &*it;
  // Whole numbers may arrive signed or unsigned.
  bool both_integers = it->is_number_integer() && (type == nlohmann::json::value_t::number_integer ||
                                                   type == nlohmann::json::value_t::number_unsigned);
  return both_integers ? &*it : nullptr;
}

core::Result<std::string> bad_argument(const std::string& operation, const char* key) {
  return core::fail(operation + ": the argument " + key + " is missing or of the wrong type");
}

// Wraps the text as a JSON string literal, quoting and escaping it, so it is valid reply JSON.
std::string json_text(std::string_view text) { return nlohmann::json(text).dump(); }

}  // namespace

// The bridge is a child of the window. The handler and menu are held by reference, so the objects
// passed in must outlive the bridge.
PageBridge::PageBridge(QString label, QWidget* window, QWebEnginePage* page, context::PageSource source,
                       const CommandHandler& handler, const MenuHandler& menu, std::shared_ptr<MainThreadQueue> queue,
                       const PageSocketAddress* socket)
    : QObject(window),
      label_(std::move(label)),
      window_(window),
      page_(page),
      source_(source),
      handler_(handler),
      menu_(menu),
      queue_(std::move(queue)),
      socket_(socket) {
  // A new document starts with no listeners: the old one's callback ids
  // mean nothing to it.
  connect(page, &QWebEnginePage::loadStarted, this, [this] { listeners_.clear(); });
}

// Read on each call, so after a navigation the check uses the page's current origin.
std::string PageBridge::origin() const { return AppPage::origin_of(page_->url()).toStdString(); }

Reply PageBridge::reply_for(int call_id) {
  // The QPointer guards against a bridge destroyed before the reply arrives. If the queue has
  // closed, post() drops the work and the call stays unanswered.
  return [queue = queue_, self = QPointer<PageBridge>(this), call_id](core::Result<std::string> result) mutable {
    queue->post([self = std::move(self), call_id, result = std::move(result)] {
      if (self) self->answer(call_id, result);
    });
  };
}

void PageBridge::answer(int call_id, const core::Result<std::string>& result) {
  if (result)
    Q_EMIT replied(call_id, true, QString::fromStdString(*result));
  else
    Q_EMIT replied(call_id, false, QString::fromStdString(result.error()));
}

void PageBridge::invoke(const QString& command, const QString& args, int call_id) {
  const std::string name = command.toStdString();
  const std::string from = origin();
  const std::string label = label_.toStdString();
  // The permission check comes before argument reading and dispatch, so a refused command never
  // reaches the handler.
  if (auto allowed = context::check_command(name, {label, from}, source_); !allowed)
    return answer(call_id, core::fail(allowed.error()));
  // Arguments that are not a JSON object count as absent for every key.
  auto read = app::read_command_args(args.toStdString());
  // A false return means there is no such command; the reply is then settled here. Otherwise the
  // handler owns the reply.
  if (!handler_({name, std::move(read), reply_for(call_id)}))
    answer(call_id, core::fail(app::command_not_found_text(name)));
}

void PageBridge::call(const QString& operation, const QString& args, int call_id) {
  const std::string name = operation.toStdString();
  const std::string from = origin();
  const std::string label = label_.toStdString();
  if (auto allowed = context::check_shell_operation(name, {label, from}, source_); !allowed)
    return answer(call_id, core::fail(allowed.error()));
  // Parsing with exceptions off turns malformed text into a discarded value. That value is not an
  // object, so it is rejected as such.
  nlohmann::json parsed = nlohmann::json::parse(args.toStdString(), nullptr, false);
  if (!parsed.is_object()) return answer(call_id, core::fail(name + ": the arguments are not a JSON object"));
  run_operation(name, parsed, reply_for(call_id));
}

// Runs a granted shell operation.
void PageBridge::run_operation(const std::string& operation, const nlohmann::json& args, Reply reply) {
  using type = nlohmann::json::value_t;
  if (operation == "app:name") return reply(json_text(context::product_name));
  if (operation == "app:version") return reply(json_text(context::product_version));
  if (operation == context::page_socket_operation) {
    if (!socket_) return reply(core::fail(operation + ": the page socket is not running"));
    return reply(nlohmann::json{{"url", socket_->url.toStdString()}, {"token", socket_->token.toStdString()}}.dump());
  }
  if (operation == "event:listen") {
    const auto* event = field(args, "event", type::string);
    const auto* handler = field(args, "handler", type::number_unsigned);
    if (!event) return reply(bad_argument(operation, "event"));
    if (!handler) return reply(bad_argument(operation, "handler"));
    // Ids start at 1 and keep rising for the bridge's lifetime; a new page load clears the
    // listeners but does not reset the counter, so old ids are not reused.
    int id = next_listener_++;
    listeners_.push_back({id, QString::fromStdString(event->get<std::string>()), handler->get<int>()});
    return reply(std::to_string(id));
  }
  if (operation == "event:unlisten") {
    const auto* event = field(args, "event", type::string);
    const auto* id = field(args, "id", type::number_unsigned);
    if (!event) return reply(bad_argument(operation, "event"));
    if (!id) return reply(bad_argument(operation, "id"));
    // Both the id and the event name must match. An unknown pair still answers null.
    std::erase_if(listeners_, [&](const Listener& l) {
      return l.id == id->get<int>() && l.event == QString::fromStdString(event->get<std::string>());
    });
    return reply("null");
  }
  if (operation == "menu:run") {
    const auto* id = field(args, "id", type::string);
    if (!id) return reply(bad_argument(operation, "id"));
    const std::string item = id->get<std::string>();
    // Only items that have a shortcut may be run this way; any other id is rejected.
    if (!app::has_shortcut(item)) return reply(core::fail(operation + ": " + item + " is no menu item with a shortcut"));
    menu_(QString::fromStdString(item));
    return reply("null");
  }
  // The operations below need the window, which may already be gone; window_ is a QPointer, so it
  // reads null then.
  if (!window_) return reply(core::fail(operation + ": the window has closed"));
  if (operation == "dialog:open") return open_file_dialog(window_, args, std::move(reply));
  if (operation == "dialog:save") return save_file_dialog(window_, args, std::move(reply));
  if (operation == "dialog:message" || operation == "dialog:confirm") {
    const auto* message = field(args, "message", type::string);
    if (!message) return reply(bad_argument(operation, "message"));
    QString text = QString::fromStdString(message->get<std::string>());
    if (operation == "dialog:confirm") return ask_confirmation(window_, text, std::move(reply));
    // The reply settles as soon as the box is shown, not when it is dismissed.
    show_message(window_, text);
    return reply("null");
  }
  if (operation == "opener:open_url") {
    const auto* url = field(args, "url", type::string);
    if (!url) return reply(bad_argument(operation, "url"));
    const std::string address = url->get<std::string>();
    // The link must pass the scope check before it is handed to the desktop. StrictMode refuses
    // malformed URLs, which then fail to open and are rejected.
    if (auto in_scope = context::check_link(address); !in_scope) return reply(core::fail(in_scope.error()));
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode)))
      return reply(core::fail("Could not open " + address));
    return reply("null");
  }
  if (operation == "window:set_fullscreen") {
    const auto* on = field(args, "enabled", type::boolean);
    if (!on) return reply(bad_argument(operation, "enabled"));
    if (on->get<bool>())
      window_->showFullScreen();
    else
      window_->showNormal();
    return reply("null");
  }
  // Answers the literal JSON true or false.
  if (operation == "window:is_fullscreen") return reply(window_->isFullScreen() ? "true" : "false");
  // The gate lets through only the operations handled above; a reply still
  // settles the call should the two ever part.
  reply(core::fail(operation + " has no handler in the shell"));
}

// Each matching listener gets its own message. The payload is spliced in unparsed, so it must
// already be valid JSON: event "tick", listener 3 and payload {"a":1} give
// {"event":"tick","id":3,"payload":{"a":1}}, sent to that listener's handler id.
void PageBridge::deliver_event(const QString& event, const std::string& payload_json) {
  for (const Listener& listener : listeners_) {
    if (listener.event != event) continue;
    std::string message = R"({"event":)" + nlohmann::json(event.toStdString()).dump() +
                          R"(,"id":)" + std::to_string(listener.id) + R"(,"payload":)" + payload_json + "}";
    Q_EMIT delivered(listener.handler, QString::fromStdString(message));
  }
}

}  // namespace tavrin::shell
