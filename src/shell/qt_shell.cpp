#include "shell/qt_shell.hpp"

#include "shell/app_window.hpp"
#include "shell/web_profile.hpp"

namespace tavrin::shell {

QtShell::QtShell(ApplicationContext context, CommandHandler handler)
    : context_(std::move(context)),
      handler_(std::move(handler)),
      queue_(std::make_shared<MainThreadQueue>(&main_thread_receiver_)),
      profile_(make_web_profile(context_)) {}

QtShell::~QtShell() {
  queue_->close();
  // Pages go before the profile that serves them.
  for (auto& [label, window] : windows_) delete window.data();
}

AppWindow* QtShell::open_window(const WindowOptions& options) {
  if (AppWindow* existing = windows_[options.label]) {
    existing->setWindowState((existing->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    existing->show();
    existing->raise();
    existing->activateWindow();
    return existing;
  }
  auto* window = new AppWindow(options, profile_.get(), context_.icon, handler_, queue_);
  windows_[options.label] = window;
  window->show();
  return window;
}

bool QtShell::emit_text(std::string_view event, std::string_view payload_json) {
  return queue_->post([this, name = QString::fromUtf8(event.data(), event.size()), text = std::string(payload_json)] {
    for (auto& [label, window] : windows_)
      if (window) window->bridge().deliver_event(name, text);
  });
}

}  // namespace tavrin::shell
