/*
 * Keeps an application page on the application's origin: each navigation is allowed only when its
 * target's origin is an application page of the source, and requests for new windows get no page.
 */
#include "shell/app_page.hpp"

namespace tavrin::shell {

QString AppPage::origin_of(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

QUrl AppPage::page_url(const context::PageSource& source, const QString& fragment) {
  const std::string_view origin = source.origin();
  QUrl url(QString::fromUtf8(origin.data(), origin.size()) + QStringLiteral("/index.html"));
  // An empty fragment is left unset, so the URL ends without "#".
  if (!fragment.isEmpty()) url.setFragment(fragment);
  return url;
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return source_.is_application_page(origin_of(url).toStdString());
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace tavrin::shell
