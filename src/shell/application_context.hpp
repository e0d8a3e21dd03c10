// The fixed configuration the shell is built from: the main window's options,
// the page interface script every page gets, the window icon and the page
// files. Nothing in it is read from disk or changes while the program runs.
#pragma once
#include "context/asset_table.hpp"
#include "core/result.hpp"

#include <QImage>
#include <QSize>
#include <QString>

namespace tavrin::shell {

struct WindowOptions {
  QString label;
  QString fragment;  // of the page "index.html"; empty for the main panel
  QString title;
  QSize size;
  QSize minimum_size;
};

struct ApplicationContext {
  WindowOptions main_window;
  QString page_interface;  // injected into every page before its own scripts
  QImage icon;
  context::AssetTable assets;
};

core::Result<ApplicationContext> generate_application_context();

// The 32 x 32 picture every window shows as its icon.
QImage make_window_icon();

}  // namespace tavrin::shell
