// The desktop shell: the web profile that serves the page, the application's
// windows by label, the native menu, the hand-over from later launches and
// the exit handling, and the core's Shell interface over them.
#pragma once

#include "app/hand_over.hpp"
#include "app/shell.hpp"
#include "context/page_source.hpp"
#include "core/page_channel.hpp"
#include "core/result.hpp"
#include "shell/application_context.hpp"
#include "shell/page_bridge.hpp"
#include "shell/page_socket_server.hpp"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QWebEngineProfile;

namespace tavrin::shell {

class AppWindow;
class NativeMenu;

// What the core adds to the shell's own handling of the application's life.
struct ShellHooks {
  // Opens the show a later launch named (its path resolved against that
  // launch's working folder). Main thread; must not block. May come before
  // set-up has finished.
  std::function<void(std::string path)> open_show;
  // The exit event: runs once on the main thread as the application ends,
  // and the process ends after it returns (stop the recordings here).
  std::function<void()> on_exit;
};

// The recording-settings window.
WindowOptions recording_window_options();
WindowOptions clips_window_options(std::size_t index, const std::string& title);

class QtShell final : public app::Shell, public core::PageChannelSink {
 public:
  // The windows load the page from `source`.
  QtShell(ApplicationContext context, context::PageSource source, CommandHandler handler, ShellHooks hooks);
  ~QtShell() override;
  QtShell(const QtShell&) = delete;
  QtShell& operator=(const QtShell&) = delete;
  // Shows the window with this label: restored and focused when it exists,
  // otherwise created from the options.
  AppWindow* open_window(const WindowOptions& options);
  AppWindow* open_main_window() { return open_window(context_.main_window); }
  // The open window with this label, or null.
  AppWindow* find_window(const QString& label) const;
  // Safe from any thread; the windows get the event on the main thread.
  bool emit_text(std::string_view event, std::string_view payload_json) override;
  // Safe from any thread; goes through the page socket, never the main thread.
  bool send_to_channel(core::PageChannelId channel, std::span<const std::uint8_t> bytes) override;
  bool send_picture_to_channel(core::PageChannelId channel, std::uint8_t stream,
                               std::span<const std::uint8_t> bytes) override;
  // Builds the File and View menus and puts the bar on the main window.
  // Once, on the main thread.
  core::Result<void> install_menu() override;
  // What picking a menu item, or a page's shortcut for it, does.
  void handle_menu_event(const QString& id);
  // Creates the recording-settings window, or brings it back and focuses it.
  core::Result<void> open_recording_window() override;
  core::Result<void> open_clips_window(std::size_t index, const std::string& title) override;
  // A later launch's message: brings the main window back and opens the
  // show among its arguments.
  void handle_second_instance(const app::HandOver& message);
  // Ends the event loop with `code`; with no loop running, ends the process
  // here, through the same exit handling.
  void request_exit(int code);
  // The exit event's handling; runs the hook at most once.
  void run_exit_handling();

 private:
  // open_window on the main thread, queued there when called from another.
  core::Result<void> open_window_from_any_thread(WindowOptions options);

  ApplicationContext context_;
  context::PageSource source_;
  CommandHandler handler_;
  MenuHandler menu_handler_{[this](const QString& id) { handle_menu_event(id); }};
  ShellHooks hooks_;
  bool exit_handled_ = false;
  QObject main_thread_receiver_;
  std::shared_ptr<MainThreadQueue> queue_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<PageSocketServer> page_socket_;  // none when it could not listen
  std::map<QString, QPointer<AppWindow>> windows_;
  NativeMenu* menu_ = nullptr;  // owned by main_thread_receiver_
};

}  // namespace tavrin::shell
