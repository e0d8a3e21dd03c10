#pragma once

class QApplication;

namespace tavrin::shell {

// Gives every window of the application the dark look of the page: the Fusion
// style with a dark palette for the menu bar and the native dialogs, and, on
// X11, the dark variant hint that window managers read for the title bar and
// frame of each top-level window as it is shown.
void apply_dark_theme(QApplication& application);

}  // namespace tavrin::shell
