// The native menu built from the application's menu table. The actions are
// owned apart from any window; the bar shows them on the main window. The
// menu shows each item's accelerator, but the keys stay with the page, whose
// own shortcut handler runs the same commands.
#pragma once
#include "core/result.hpp"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace tavrin::shell {

class NativeMenu : public QObject {
  Q_OBJECT
 public:
  // `on_item` gets the id of every item picked.
  static core::Result<NativeMenu*> build(QObject* parent, std::function<void(const QString& id)> on_item);
  // A new bar holding the submenus; the caller places it.
  QMenuBar* make_bar(QWidget* parent) const;

 private:
  using QObject::QObject;
  struct Submenu {
    QString title;
    QList<QAction*> actions;
  };
  QList<Submenu> submenus_;
};

// "CmdOrCtrl+Shift+S" -> "Ctrl+Shift+S"; empty when the text does not parse.
QKeySequence accelerator_keys(QStringView text);

}  // namespace tavrin::shell
