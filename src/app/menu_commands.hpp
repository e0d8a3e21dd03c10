// The native menu: its submenus and items in order. An item's id is its
// menu command, which the page also uses for its keyboard shortcuts; the
// page gets every id but "exit" and "recording-settings" as the event "menu".
#pragma once
#include <span>
#include <string_view>

namespace tavrin::app {

struct MenuItem {
  std::string_view id;           // empty for a separator
  std::string_view label;        // UTF-8
  std::string_view accelerator;  // "CmdOrCtrl+Shift+S"; empty for none
};

struct Submenu {
  std::string_view title;
  std::span<const MenuItem> items;
};

// "File" then "View".
std::span<const Submenu> menu_bar();

// Whether `id` is an item with a keyboard shortcut: the commands a page may
// hand back to the shell from its own shortcut handler.
bool has_shortcut(std::string_view id);

}  // namespace tavrin::app
