#include "shell/native_menu.hpp"

#include "app/menu_commands.hpp"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace tavrin::shell {
namespace {

QString text_of(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QKeySequence accelerator_keys(QStringView text) {
  QString keys = text.toString();
  keys.replace(QStringLiteral("CmdOrCtrl"), QStringLiteral("Ctrl"));
  keys.replace(QStringLiteral("CommandOrControl"), QStringLiteral("Ctrl"));
  QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
  // One chord only; anything Qt could not read comes back with an unknown key.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) return {};
  return sequence;
}

core::Result<NativeMenu*> NativeMenu::build(QObject* parent, std::function<void(const QString& id)> on_item) {
  auto* menu = new NativeMenu(parent);
  for (const app::Submenu& submenu : app::menu_bar()) {
    Submenu built{text_of(submenu.title), {}};
    for (const app::MenuItem& item : submenu.items) {
      auto* action = new QAction(menu);
      if (item.id.empty()) {
        action->setSeparator(true);
      } else {
        action->setText(text_of(item.label));
        // The accelerator is shown in the menu and works only while the menu
        // itself has the keyboard; elsewhere the key goes to the page.
        if (QKeySequence keys = accelerator_keys(text_of(item.accelerator)); !keys.isEmpty()) {
          action->setShortcut(keys);
          action->setShortcutContext(Qt::WidgetShortcut);
        }
        QObject::connect(action, &QAction::triggered, menu,
                         [on_item, id = text_of(item.id)] { on_item(id); });
      }
      built.actions.append(action);
    }
    menu->submenus_.append(std::move(built));
  }
  return menu;
}

QMenuBar* NativeMenu::make_bar(QWidget* parent) const {
  auto* bar = new QMenuBar(parent);
  for (const Submenu& submenu : submenus_) {
    QMenu* menu = bar->addMenu(submenu.title);
    menu->addActions(submenu.actions);
  }
  return bar;
}

}  // namespace tavrin::shell
