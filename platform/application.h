// Start-up shared by both windows: the application title (it captions the
// error boxes), "MS Sans Serif" mapped to a free font of close metrics, and
// Qt's own dialogs in French; the program's name for the desktop.
#pragma once

class QApplication;

namespace plateforme {

void preparer_application(QApplication& app, const char* titre);

// The program's name for the desktop, before its first window is shown: the
// desktop entry it belongs to (Wayland's app id) and the instance part of X's
// WM_CLASS, which a dock matches against the entry's StartupWMClass.
void nommer_programme(const char* nom);

}  // namespace plateforme
