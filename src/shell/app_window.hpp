// One application window: a web view on the application origin with its own
// page, WebChannel and page bridge.
#pragma once

#include "context/page_source.hpp"
#include "shell/application_context.hpp"
#include "shell/page_bridge.hpp"

#include <QWidget>

class QMenuBar;
class QWebEngineProfile;

namespace tavrin::shell {

class AppWindow : public QWidget {
  Q_OBJECT

 public:
  AppWindow(const WindowOptions& options, QWebEngineProfile* profile, context::PageSource source, const QImage& icon,
            const CommandHandler& handler, const MenuHandler& menu, std::shared_ptr<MainThreadQueue> queue,
            const PageSocketAddress* socket);
  const QString& label() const { return label_; }
  PageBridge& bridge() { return *bridge_; }
  // Puts `bar` above the page. The page keeps its inner size and minimum
  // size: the window grows by the bar.
  void add_menu_bar(QMenuBar* bar);

 private:
  QString label_;
  QSize minimum_size_;
  PageBridge* bridge_;
};

}  // namespace tavrin::shell
