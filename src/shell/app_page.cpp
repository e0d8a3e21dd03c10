#include "shell/app_page.hpp"

#include "context/identity.hpp"

namespace tavrin::shell {

QString AppPage::origin_of(const QUrl& url) {
  return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
      .toString();
}

QUrl AppPage::page_url(const QString& fragment) {
  QUrl url(QString::fromUtf8(context::application_origin.data(), context::application_origin.size()) +
           QStringLiteral("/index.html"));
  if (!fragment.isEmpty()) url.setFragment(fragment);
  return url;
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return origin_of(url) == QLatin1String(context::application_origin.data(), context::application_origin.size());
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace tavrin::shell
