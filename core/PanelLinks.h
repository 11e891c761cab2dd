#pragma once

#include <QPointer>

class AdvancedTimeline;
class DirectorWindow;
class FrameViewer;
class Library;
class Properties;
class TopBar;
class Utilities;
class Viewer;

// The panels the services refresh. Not owned: the main window sets them, and
// any of them may be missing (null) in tests and before the window exists.
struct PanelLinks {
    QPointer<DirectorWindow> mainWindow;
    Utilities* utilities = nullptr;
    QPointer<TopBar> topBar;
    QPointer<Viewer> viewer;
    QPointer<FrameViewer> frameViewer;
    QPointer<AdvancedTimeline> advancedTimeline;
    QPointer<Properties> properties;
    QPointer<Library> library;
};
