/*
 * Registers the application URL scheme and answers its requests from the asset table. Only GET
 * requests to the application host are served. A failed lookup is logged, and the request fails.
 */
#include "shell/asset_scheme_handler.hpp"

#include "context/identity.hpp"
#include "core/app_log.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>


namespace tavrin::shell {

void AssetSchemeHandler::register_scheme() {
  QWebEngineUrlScheme scheme(QByteArray(context::application_scheme.data(), context::application_scheme.size()));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  // Requests to any other host on the scheme are answered as not found.
  if (url.host() != QLatin1String(context::application_host.data(), context::application_host.size())) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // The path is fully decoded before lookup, so "/a%20b.js" looks up "/a b.js".
  context::AssetReply reply = context::serve_asset(assets_, url.path(QUrl::FullyDecoded).toStdString());
  if (reply.status != 200) {
    // Qt 6.4 cannot give a custom scheme's reply a status of its own, so the
    // request fails and the reason goes to the log.
    core::log_warning(reply.body);
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  // The buffer is a child of the job, so it lives while the engine reads the reply and is deleted
  // with the job.
  auto* body = new QBuffer(job);
  // setData copies the bytes, so `reply` may go out of scope afterwards.
  body->setData(reply.body.data(), static_cast<qsizetype>(reply.body.size()));
  job->reply(QByteArray(reply.content_type.data(), static_cast<qsizetype>(reply.content_type.size())), body);
}

}  // namespace tavrin::shell
