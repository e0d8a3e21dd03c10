/*
 * Paints the 32×32 window icon with antialiasing: a rounded dark tile, a blue disc, a dark centre
 * and a small light highlight, each drawn over the last.
 */
#include "shell/application_context.hpp"

#include <QPainter>

namespace tavrin::shell {

// A camera lens on a dark tile.
QImage make_window_icon() {
  QImage icon(32, 32, QImage::Format_RGBA8888);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x1e, 0x21, 0x25));
  // Inset by one pixel so the antialiased edge stays inside the image.
  painter.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
  painter.setBrush(QColor(0x3f, 0xa9, 0xf5));
  painter.drawEllipse(QPointF(16, 16), 10, 10);
  painter.setBrush(QColor(0x15, 0x17, 0x1a));
  painter.drawEllipse(QPointF(16, 16), 6, 6);
  painter.setBrush(QColor(0xd8, 0xdd, 0xe3));
  painter.drawEllipse(QPointF(13.5, 13.5), 1.8, 1.8);
  return icon;
}

}  // namespace tavrin::shell
