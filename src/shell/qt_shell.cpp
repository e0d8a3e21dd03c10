/*
 * Implements the shell over Qt: one web profile, the windows kept by label, the native menu, the
 * page socket and the exit path. Work from other threads reaches the main thread through the
 * shared queue, which is built on main_thread_receiver_, while channel messages go through the
 * page socket and never touch the main thread. The constructor starts the socket and only logs
 * when it cannot listen; windows then get no socket address and channel sends return false. Exit
 * handling runs through run_exit_handling, whether the event loop ends or request_exit ends the
 * process itself.
 */
#include "shell/qt_shell.hpp"

#include "context/identity.hpp"
#include "core/app_log.hpp"
#include "shell/app_window.hpp"
#include "shell/native_menu.hpp"
#include "shell/web_profile.hpp"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace tavrin::shell {

namespace {

// Clears only the minimised bit, so a maximised or full-screen state is kept, then shows, raises
// and focuses the window; used for a repeated open and for a later launch's hand-over.
void bring_back(AppWindow* window) {
  window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace

WindowOptions recording_window_options() {
  return {
      .label = QStringLiteral("recording"),
      .fragment = QStringLiteral("recording"),
      .title = QStringLiteral("Recording Settings"),
      .size = {640, 640},
      .minimum_size = {560, 520},
  };
}

// Label and fragment both carry the index, so index 2 gives the label "clips2" and the fragment
// "clips=2"; open_window then keeps one window per index, and opening the same index again brings
// that window back.
WindowOptions clips_window_options(std::size_t index, const std::string& title) {
  return {
      .label = QStringLiteral("clips%1").arg(index),
      .fragment = QStringLiteral("clips=%1").arg(index),
      .title = QString::fromStdString(title),
      .size = {1180, 760},
      .minimum_size = {820, 520},
  };
}

QtShell::QtShell(ApplicationContext context, context::PageSource source, CommandHandler handler, ShellHooks hooks)
    : context_(std::move(context)),
      source_(source),
      handler_(std::move(handler)),
      hooks_(std::move(hooks)),
      queue_(std::make_shared<MainThreadQueue>(&main_thread_receiver_)),
      profile_(make_web_profile(context_)) {
  // A failure to listen leaves page_socket_ empty and is only logged, so the shell still runs
  // without the socket.
  auto socket = PageSocketServer::start(source_, handler_);
  if (socket)
    page_socket_ = std::move(*socket);
  else
    core::log_error(socket.error());
}

QtShell::~QtShell() {
  // Closed first, so that work posted from other threads while the windows are being deleted is
  // refused rather than run against them.
  queue_->close();
  // Pages go before the profile that serves them.
  for (auto& [label, window] : windows_) delete window.data();
}

AppWindow* QtShell::open_window(const WindowOptions& options) {
  if (AppWindow* existing = find_window(options.label)) {
    bring_back(existing);
    return existing;
  }
  // The window gets the socket's address only while a socket listens; otherwise it gets null.
  auto* window = new AppWindow(options, profile_.get(), source_, context_.icon, handler_, menu_handler_, queue_,
                               page_socket_ ? &page_socket_->address() : nullptr);
  // The map holds QPointers, which turn null when a window is destroyed; find_window then returns
  // null for that label, and the next open replaces the entry.
  windows_[options.label] = window;
  window->show();
  return window;
}

AppWindow* QtShell::find_window(const QString& label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second.data();
}

bool QtShell::emit_text(std::string_view event, std::string_view payload_json) {
  // Name and payload are copied into the job because the views may not outlive this call; the job
  // skips entries whose window is gone. False when the queue refuses the job.
  return queue_->post([this, name = QString::fromUtf8(event.data(), event.size()), text = std::string(payload_json)] {
    for (auto& [label, window] : windows_)
      if (window) window->bridge().deliver_event(name, text);
  });
}

bool QtShell::send_to_channel(core::PageChannelId channel, std::span<const std::uint8_t> bytes) {
  // False with no socket, as well as when the socket refuses the message.
  return page_socket_ && page_socket_->send(channel, bytes);
}

bool QtShell::send_picture_to_channel(core::PageChannelId channel, std::uint8_t stream,
                                      std::span<const std::uint8_t> bytes) {
  return page_socket_ && page_socket_->send_picture(channel, stream, bytes);
}

core::Result<void> QtShell::install_menu() {
  // A second call fails instead of building another menu.
  if (menu_) return core::fail("the menu is installed already");
  auto menu = NativeMenu::build(&main_thread_receiver_, menu_handler_);
  if (!menu) return core::fail(menu.error());
  menu_ = *menu;
  // The bar goes only on the main window, and only if it is open at this point.
  if (AppWindow* main = find_window(context_.main_window.label)) main->add_menu_bar(menu_->make_bar(main));
  return {};
}

void QtShell::handle_menu_event(const QString& id) {
  // Only "exit" and "recording-settings" are handled here; any other id reaches the pages as a
  // "menu" event whose payload is the id as a JSON string.
  if (id == QLatin1String("exit")) return request_exit(0);
  if (id == QLatin1String("recording-settings")) {
    (void)open_recording_window();
    return;
  }
  (void)emit("menu", nlohmann::ordered_json(id.toStdString()));
}

core::Result<void> QtShell::open_recording_window() { return open_window_from_any_thread(recording_window_options()); }

core::Result<void> QtShell::open_clips_window(std::size_t index, const std::string& title) {
  return open_window_from_any_thread(clips_window_options(index, title));
}

core::Result<void> QtShell::open_window_from_any_thread(WindowOptions options) {
  // Page calls over the page socket arrive off the main thread.
  if (QThread::currentThread() != main_thread_receiver_.thread()) {
    if (!queue_->post([this, options = std::move(options)] { open_window(options); }))
      return core::fail("the shell has closed");
    return {};
  }
  open_window(options);
  return {};
}

void QtShell::handle_second_instance(const app::HandOver& message) {
  if (AppWindow* main = find_window(context_.main_window.label)) bring_back(main);
  // The main window is brought back only if it is still open; a show is opened only when the
  // message names one and the hook is set.
  if (auto show = app::show_to_open(message); show && hooks_.open_show) hooks_.open_show(std::move(*show));
}

void QtShell::request_exit(int code) {
  // A loop level above zero means an event loop runs on this thread; ending it lets
  // run_application do the exit handling after exec returns.
  if (QThread::currentThread()->loopLevel() > 0) return QCoreApplication::exit(code);
  // No loop to end: the process ends here, after the same exit handling and
  // with the windows and their pages closed.
  run_exit_handling();
  // The windows are deleted and the C streams flushed by hand because _Exit runs no destructors or
  // exit handlers.
  for (auto& [label, window] : windows_) delete window.data();
  std::fflush(nullptr);
  std::_Exit(code);
}

void QtShell::run_exit_handling() {
  // The flag keeps the hook to one run, whether reached from request_exit or from run_application
  // after the loop.
  if (exit_handled_) return;
  exit_handled_ = true;
  if (hooks_.on_exit) hooks_.on_exit();
}

}  // namespace tavrin::shell
