#pragma once

#include <QToolBar>

// The tools bar at the window's left: one button per canvas tool, carrying
// the tool's command as its default action, so the tools' single-key
// shortcuts live while the bar is shown.
class Toolbar : public QToolBar {
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent = nullptr);
};
