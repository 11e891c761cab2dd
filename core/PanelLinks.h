#pragma once

#include <QPointer>

class DirectorWindow;
class Library;
class Utilities;
class Viewer;

// The panels the services refresh. Not owned: the main window sets them, and
// any of them may be missing (null) in tests and before the window exists.
struct PanelLinks {
    QPointer<DirectorWindow> mainWindow;
    Utilities* utilities = nullptr;
    QPointer<Viewer> viewer;
    QPointer<Library> library;
};
