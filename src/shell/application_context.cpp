/*
 * Assembles the shell's fixed configuration from two Qt resource scripts and built-in values. It
 * fails when either script resource cannot be opened.
 */
#include "shell/application_context.hpp"

#include "context/embedded_assets.hpp"
#include "context/identity.hpp"

#include <QFile>

namespace tavrin::shell {

namespace {

core::Result<QString> read_resource(const QString& path) {
  QFile file(path);
  // Any failure to open the resource is reported as a missing resource, with its path.
  if (!file.open(QIODevice::ReadOnly)) return core::fail("missing resource " + path.toStdString());
  return QString::fromUtf8(file.readAll());
}

}  // namespace

core::Result<ApplicationContext> generate_application_context() {
  // Qt's WebChannel client first, then our interface over it.
  auto channel_client = read_resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!channel_client) return core::fail(channel_client.error());
  auto interface = read_resource(QStringLiteral(":/shell/page_interface.js"));
  if (!interface) return core::fail(interface.error());

  ApplicationContext context;
  context.main_window = {
      .label = QStringLiteral("main"),
      .fragment = {},
      .title = QString::fromUtf8(context::product_name.data(), context::product_name.size()),
      .size = {1440, 1000},
      .minimum_size = {1100, 760},
  };
  // Joined with a newline, so the interface's first line cannot run into the client's last line.
  context.page_interface = *channel_client + u'\n' + *interface;
  context.icon = make_window_icon();
  // Example: the main window opens at 1440 x 1000 and cannot shrink below 1100 x 760.
  context.assets = context::embedded_assets();
  return context;
}

}  // namespace tavrin::shell
