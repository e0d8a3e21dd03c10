// The desktop shell: the web profile that serves the page, the application's
// windows by label, and the core's Shell interface over them.
#pragma once
#include "app/shell.hpp"
#include "shell/application_context.hpp"
#include "shell/page_bridge.hpp"

#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <map>
#include <memory>


namespace tavrin::shell {

class AppWindow;

class QtShell final : public app::Shell {
 public:
  QtShell(ApplicationContext context, CommandHandler handler);
  ~QtShell() override;
  QtShell(const QtShell&) = delete;
  QtShell& operator=(const QtShell&) = delete;

  // Shows the window with this label: restored and focused when it exists,
  // otherwise created from the options.
  AppWindow* open_window(const WindowOptions& options);
  AppWindow* open_main_window() { return open_window(context_.main_window); }

  // Safe from any thread; the windows get the event on the main thread.
  bool emit_text(std::string_view event, std::string_view payload_json) override;

  // The application has no native menu yet: nothing to install.
  core::Result<void> install_menu() override { return {}; }

 private:
  ApplicationContext context_;
  CommandHandler handler_;
  QObject main_thread_receiver_;
  std::shared_ptr<MainThreadQueue> queue_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::map<QString, QPointer<AppWindow>> windows_;
};

}  // namespace tavrin::shell
