// Start-up shared by both windows: the application title (it captions the
// error boxes), "MS Sans Serif" mapped to a free font of close metrics, and
// Qt's own dialogs in French.
#pragma once

class QApplication;

namespace plateforme {

void preparer_application(QApplication& app, const char* titre);

}  // namespace plateforme
