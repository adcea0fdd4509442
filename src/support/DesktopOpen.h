#pragma once
// Opens a file or folder with the desktop's program for it (the file manager, the browser).
#include <QString>

class QWidget;

namespace talvora {

// False, after one message box over `parent` naming the place, when the desktop has nothing
// to open it with (no xdg-open, no file manager).
bool openOnDesktop(const QString& path, QWidget* parent = nullptr);

} // namespace talvora
