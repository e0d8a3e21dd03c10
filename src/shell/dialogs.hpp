// The native dialogs the page uses: open and save file dialogs, a message box
// that does not block the page, and a confirmation that answers later. Each
// answers through `done` on the main thread, once.
#pragma once
#include "core/result.hpp"

#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>

namespace tavrin::shell {

// Reply text of a page call: compact JSON, or the rejection.
using Reply = std::function<void(core::Result<std::string>)>;

// Options: title, defaultPath, filters [{name, extensions}], multiple,
// directory. Answers the chosen path (an array with `multiple`), or null.
void open_file_dialog(QWidget* window, const nlohmann::json& options, Reply done);
void save_file_dialog(QWidget* window, const nlohmann::json& options, Reply done);

void show_message(QWidget* window, const QString& message);
// Answers true when the user accepts.
void ask_confirmation(QWidget* window, const QString& message, Reply done);

}  // namespace tavrin::shell
