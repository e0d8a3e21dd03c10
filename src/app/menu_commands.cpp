/*
 * Holds the native menu as fixed tables: each submenu is a title and a span over a constexpr item
 * array, and separators sit among the items. menu_bar exposes the tables in order, and
 * has_shortcut searches them for an id.
 */
#include "app/menu_commands.hpp"

#include <array>

namespace tavrin::app {
namespace {

// A value-initialised item has an empty id, label and accelerator, which is what marks it as a
// separator.
constexpr MenuItem separator{};

// Static constexpr storage keeps these arrays alive for the whole program, so the spans handed out
// by menu_bar never dangle.
constexpr std::array file_items{
    MenuItem{"new-show", "New Show", "CmdOrCtrl+N"},
    MenuItem{"open-show", "Open Show\u2026", "CmdOrCtrl+O"},
    separator,
    MenuItem{"save-show", "Save Show", "CmdOrCtrl+S"},
    MenuItem{"save-show-as", "Save Show As\u2026", "CmdOrCtrl+Shift+S"},
    separator,
    MenuItem{"exit", "Exit", ""},
};

constexpr std::array view_items{
    MenuItem{"show-four", "Show 4 Channels", "CmdOrCtrl+4"},
    MenuItem{"show-eight", "Show 8 Channels", "CmdOrCtrl+8"},
    MenuItem{"show-ndi", "Show NDI Layout", "CmdOrCtrl+9"},
    MenuItem{"show-ndi-grid-1", "Show NDI 2\u00d72 \u2014 Cameras 1\u20134", "CmdOrCtrl+6"},
    MenuItem{"show-ndi-grid-2", "Show NDI 2\u00d72 \u2014 Cameras 5\u20138", "CmdOrCtrl+7"},
    separator,
    MenuItem{"next-page", "Next Channel Page", "CmdOrCtrl+Right"},
    MenuItem{"previous-page", "Previous Channel Page", "CmdOrCtrl+Left"},
    separator,
    MenuItem{"lock", "Lock / Unlock Panel", "CmdOrCtrl+L"},
    MenuItem{"reconnect", "Reconnect All Cameras", "CmdOrCtrl+R"},
    MenuItem{"record-armed", "Record / Stop Armed Cameras", "CmdOrCtrl+Shift+E"},
    MenuItem{"record-ndi", "Record / Stop NDI ISO", "CmdOrCtrl+Shift+R"},
    MenuItem{"recording-settings", "Recording Settings\u2026", "CmdOrCtrl+Shift+I"},
    MenuItem{"camera-clips", "Camera Clips\u2026", "CmdOrCtrl+Shift+K"},
    separator,
    MenuItem{"store-state", "Store Camera State", ""},
    MenuItem{"recall-state", "Recall Camera State\u2026", ""},
};

// The spans in each Submenu point at the arrays above, so the arrays must be declared first.
constexpr std::array submenus{
    Submenu{"File", file_items},
    Submenu{"View", view_items},
};

}  // namespace

std::span<const Submenu> menu_bar() { return submenus; }

bool has_shortcut(std::string_view id) {
  for (const Submenu& submenu : submenus)
    for (const MenuItem& item : submenu.items)
      if (!item.id.empty() && item.id == id) return !item.accelerator.empty();
  // An id that appears in no submenu also gives false.
  return false;
}

}  // namespace tavrin::app
