// Serves the page files on the application origin from the asset table.
#pragma once
#include "context/asset_table.hpp"

#include <QWebEngineUrlSchemeHandler>

namespace tavrin::shell {

class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AssetSchemeHandler(context::AssetTable assets, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), assets_(assets) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

  // Registers the application scheme with the web engine: secure (so the page
  // is a secure context) but not local, which would block the page's requests
  // to cameras. Must run before the application object exists.
  static void register_scheme();

 private:
  context::AssetTable assets_;
};

}  // namespace tavrin::shell
