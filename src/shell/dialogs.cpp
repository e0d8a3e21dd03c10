/*
 * Shows the native file and message dialogs for a page and answers it in JSON text. Each dialog is
 * made on the heap as a child of the window, deletes itself on close and is opened with open(), so
 * the call returns at once. The answer comes later, when the dialog's finished signal fires.
 * Options are read leniently: a key of the wrong type counts as absent.
 */
#include "shell/dialogs.hpp"

#include <QFileDialog>
#include <QMessageBox>

namespace tavrin::shell {

namespace {

// Yields an empty string for a missing or non-string key, so a numeric "title" simply gives an
// untitled dialog.
QString text_option(const nlohmann::json& options, const char* key) {
  auto it = options.find(key);
  return it != options.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Only a real JSON true counts; "multiple": "yes" or 1 reads as false.
bool flag_option(const nlohmann::json& options, const char* key) {
  auto it = options.find(key);
  return it != options.end() && it->is_boolean() && it->get<bool>();
}

// [{name: "Tavrin show", extensions: ["qx"]}] -> "Tavrin show (*.qx)".
QStringList name_filters(const nlohmann::json& options) {
  // A filter without a name or extensions still yields an entry, e.g. {extensions: ["qx"]} gives "
  // (*.qx)" and {name: "All"} gives "All ()".
  QStringList filters;
  auto it = options.find("filters");
  if (it == options.end() || !it->is_array()) return filters;
  for (const auto& filter : *it) {
    if (!filter.is_object()) continue;
    QStringList patterns;
    if (auto ext = filter.find("extensions"); ext != filter.end() && ext->is_array())
      for (const auto& e : *ext)
        if (e.is_string()) patterns << QStringLiteral("*.") + QString::fromStdString(e.get<std::string>());
    filters << QStringLiteral("%1 (%2)").arg(text_option(filter, "name"), patterns.join(u' '));
  }
  return filters;
}

QFileDialog* make_file_dialog(QWidget* window, const nlohmann::json& options) {
  // Parented to the window so it is modal to it and is deleted with it at the latest.
  auto* dialog = new QFileDialog(window, text_option(options, "title"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QString start = text_option(options, "defaultPath");
  if (!start.isEmpty()) dialog->selectFile(start);
  QStringList filters = name_filters(options);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  return dialog;
}

// Dumping this gives a quoted, escaped JSON string, e.g. "/a/b.qx" becomes "\"/a/b.qx\"".
nlohmann::json path_json(const QString& path) { return path.toStdString(); }

}  // namespace

void open_file_dialog(QWidget* window, const nlohmann::json& options, Reply done) {
  QFileDialog* dialog = make_file_dialog(window, options);
  bool multiple = flag_option(options, "multiple");
  if (flag_option(options, "directory")) {
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  // The dialog is the connection's context, so the handler lives only as long as the dialog, and
  // `done` is moved into it.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, multiple, done = std::move(done)](int result) {
    QStringList chosen = dialog->selectedFiles();
    // A cancel, or an accept with nothing selected, answers JSON null rather than a rejection.
    if (result != QDialog::Accepted || chosen.isEmpty()) return done("null");
    // Without `multiple` the first path goes back as a bare string; with it, even a single choice
    // goes back as an array.
    if (!multiple) return done(path_json(chosen.first()).dump());
    nlohmann::json paths = nlohmann::json::array();
    for (const QString& path : chosen) paths.push_back(path_json(path));
    done(paths.dump());
  });
  dialog->open();
}

void save_file_dialog(QWidget* window, const nlohmann::json& options, Reply done) {
  QFileDialog* dialog = make_file_dialog(window, options);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile lets the user name a file that does not exist yet.
  dialog->setFileMode(QFileDialog::AnyFile);
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) return done("null");
    done(path_json(chosen.first()).dump());
  });
  dialog->open();
}

void show_message(QWidget* window, const QString& message) {
  // Takes the window's title as its own; no reply is given, and the caller answers before the box
  // is dismissed.
  auto* box = new QMessageBox(QMessageBox::NoIcon, window->windowTitle(), message, QMessageBox::Ok, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void ask_confirmation(QWidget* window, const QString& message, Reply done) {
  auto* box = new QMessageBox(QMessageBox::Question, window->windowTitle(), message,
                              QMessageBox::Ok | QMessageBox::Cancel, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
    // The answer depends on the button clicked, not on the result code; closing the box with
    // Escape or the frame counts as "false".
    done(box->clickedButton() == box->button(QMessageBox::Ok) ? "true" : "false");
  });
  box->open();
}

}  // namespace tavrin::shell
