// One application window: a web view on the application origin with its own
// page, WebChannel and page bridge.
#pragma once
#include "shell/application_context.hpp"
#include "shell/page_bridge.hpp"

#include <QWidget>

class QWebEngineProfile;

namespace tavrin::shell {

class AppWindow : public QWidget {
  Q_OBJECT
 public:
  AppWindow(const WindowOptions& options, QWebEngineProfile* profile, const QImage& icon,
            const CommandHandler& handler, std::shared_ptr<MainThreadQueue> queue);

  const QString& label() const { return label_; }
  PageBridge& bridge() { return *bridge_; }

 private:
  QString label_;
  PageBridge* bridge_;
};

}  // namespace tavrin::shell
