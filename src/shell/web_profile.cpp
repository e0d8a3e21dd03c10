/*
 * Builds the web profile: disk storage and cache under the user's data folder, the asset handler
 * for the application scheme, the page interface script and JavaScript settings; the caller owns
 * the returned profile.
 */
#include "shell/web_profile.hpp"

#include "context/identity.hpp"
#include "shell/asset_scheme_handler.hpp"

#include <QStandardPaths>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace tavrin::shell {

std::unique_ptr<QWebEngineProfile> make_web_profile(const ApplicationContext& context) {
  // A named profile keeps its data on disk; an empty name would make it off the record and lose
  // local storage.
  auto profile = std::make_unique<QWebEngineProfile>(QStringLiteral("tavrin"));
  // Beside the application's other local data: <local data>/<identifier>/webview.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
                         QString::fromUtf8(context::identifier.data(), context::identifier.size()) +
                         QStringLiteral("/webview");
  profile->setPersistentStoragePath(folder);
  profile->setCachePath(folder + QStringLiteral("/cache"));
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);

  profile->installUrlSchemeHandler(
      QByteArray(context::application_scheme.data(), context::application_scheme.size()),
      new AssetSchemeHandler(context.assets, profile.get()));

  QWebEngineScript page_interface;
  page_interface.setName(QStringLiteral("tavrin-page-interface"));
  page_interface.setSourceCode(context.page_interface);
  // Injected at document creation in the main world, so page scripts can use it before their own
  // code runs; subframes do not get it.
  page_interface.setInjectionPoint(QWebEngineScript::DocumentCreation);
  page_interface.setWorldId(QWebEngineScript::MainWorld);
  page_interface.setRunsOnSubFrames(false);
  profile->scripts()->insert(page_interface);

  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  // Page scripts may not open new windows.
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  return profile;
}

}  // namespace tavrin::shell
