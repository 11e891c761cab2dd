#pragma once

#include <QPointer>

class DirectorWindow;
class Library;
class Utilities;
class Viewer;

// What the services still ask of the window, never to redraw: its settings
// and workspace, the geometry helper it owns, whether it shows a canvas, and
// the library panel's folder. Not owned: the main window sets them, and any
// of them may be missing (null) in tests and before the window exists.
struct PanelLinks {
    QPointer<DirectorWindow> mainWindow;
    Utilities* utilities = nullptr;
    QPointer<Viewer> viewer;
    QPointer<Library> library;
};
