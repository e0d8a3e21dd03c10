/*
 * Gives the whole application a dark look: the Fusion style with a fixed palette and, under X11, a
 * dark theme-variant property on each top-level window. apply_dark_theme sets the style and
 * palette, then installs a filter on the application object that sees every widget's Show event.
 * The filter marks each window once, using a dynamic property, and calls mark_dark_on_x11 only on
 * the "xcb" platform.
 */
#include "shell/dark_theme.hpp"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#ifdef TAVRIN_HAS_XCB
#include <xcb/xcb.h>
#endif

#include <cstdlib>
#include <string_view>

namespace tavrin::shell {

namespace {

// The page's palette: window and panel backgrounds, strokes, text, selection.
QPalette dark_palette() {
  const QColor background(0x0e, 0x0b, 0x16);
  const QColor panel(0x16, 0x12, 0x20);
  const QColor stroke(0x4d, 0x42, 0x61);
  const QColor dim(0x80, 0x78, 0x94);
  const QColor fill(0x0b, 0x09, 0x11);
  const QColor purple(0x86, 0x5f, 0xd8);

  QPalette palette;
  // Windows get the panel colour and input fields the darker background, so fields stand out from
  // the surfaces around them; buttons use the darkest fill.
  palette.setColor(QPalette::Window, panel);
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::AlternateBase, panel);
  palette.setColor(QPalette::ToolTipBase, panel);
  palette.setColor(QPalette::ToolTipText, Qt::white);
  palette.setColor(QPalette::PlaceholderText, dim);
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Button, fill);
  palette.setColor(QPalette::ButtonText, Qt::white);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Light, stroke);
  palette.setColor(QPalette::Midlight, stroke);
  palette.setColor(QPalette::Mid, stroke);
  palette.setColor(QPalette::Dark, fill);
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, purple);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0x1c, 0xc6, 0x8a));
  // Only the disabled group gets the dim text; the active and inactive groups keep white.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, dim);
  return palette;
}

#ifdef TAVRIN_HAS_XCB
// Sets the UTF-8 property _GTK_THEME_VARIANT = "dark" on the native window.
void mark_dark_on_x11(QWidget& window) {
  // Null when the application does not run on X11, in which case nothing is marked.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return;
  xcb_connection_t* connection = x11->connection();
  // Interns an atom by name, creating it if absent. Each reply must be freed with free().
  // XCB_ATOM_NONE stands for any failure, which stops the marking.
  const auto atom = [connection](std::string_view name) -> xcb_atom_t {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    std::free(reply);
    return found;
  };
  const xcb_atom_t variant = atom("_GTK_THEME_VARIANT");
  const xcb_atom_t utf8 = atom("UTF8_STRING");
  if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  constexpr std::string_view dark = "dark";
  // Replaces the property with 4 bytes of format 8, without a terminating null. winId() makes the
  // widget native first if it is not already.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), variant, utf8, 8,
                      static_cast<uint32_t>(dark.size()), dark.data());
  // Sends the request at once, since no reply is awaited that would flush it.
  xcb_flush(connection);
}
#endif

// Marks each top-level window dark when it is first shown, before it is mapped.
class DarkFrameFilter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(watched);
      // The property keeps a window from being marked again on later Show events, for example
      // after it is hidden and shown again.
      if (widget != nullptr && widget->isWindow() && !widget->property(marked).toBool()) {
        widget->setProperty(marked, true);
#ifdef TAVRIN_HAS_XCB
        if (QGuiApplication::platformName() == QLatin1String("xcb")) mark_dark_on_x11(*widget);
#endif
      }
    }
    // Returns the base result, so the event still reaches the widget.
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr const char* marked = "tavrinDarkFrame";
};

}  // namespace

void apply_dark_theme(QApplication& application) {
  // When Fusion cannot be created, the current style stays, but the palette below is still set.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")); fusion != nullptr)
    QApplication::setStyle(fusion);
  QApplication::setPalette(dark_palette());
  // Parented to the application, so the filter is deleted with it.
  application.installEventFilter(new DarkFrameFilter(&application));
}

}  // namespace tavrin::shell
