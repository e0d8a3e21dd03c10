// The web page of an application window: it only ever shows pages of the
// application origin and opens no windows of its own.
#pragma once
#include <QWebEnginePage>

namespace tavrin::shell {

class AppPage : public QWebEnginePage {
  Q_OBJECT
 public:
  using QWebEnginePage::QWebEnginePage;

  // "tavrin://app/index.html#clips=3" -> "tavrin://app".
  static QString origin_of(const QUrl& url);
  static QUrl page_url(const QString& fragment);

 protected:
  // Every frame stays on the application origin; outside addresses open only
  // through the page interface's link opener.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  // window.open and links to new windows create nothing.
  QWebEnginePage* createWindow(WebWindowType type) override;
};

}  // namespace tavrin::shell
