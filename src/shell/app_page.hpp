// The web page of an application window: it only ever shows the
// application's pages and opens no windows of its own.
#pragma once
#include "context/page_source.hpp"

#include <QWebEnginePage>

namespace tavrin::shell {

class AppPage : public QWebEnginePage {
  Q_OBJECT
 public:
  AppPage(QWebEngineProfile* profile, context::PageSource source, QObject* parent)
      : QWebEnginePage(profile, parent), source_(source) {}

  // "tavrin://app/index.html#clips=3" -> "tavrin://app".
  static QString origin_of(const QUrl& url);
  // "index.html" with `fragment` on the origin `source` loads the page from.
  static QUrl page_url(const context::PageSource& source, const QString& fragment);

 protected:
  // Every frame stays on the application's pages; outside addresses open
  // only through the page interface's link opener.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  // window.open and links to new windows create nothing.
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  context::PageSource source_;
};

}  // namespace tavrin::shell
