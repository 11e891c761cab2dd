#pragma once

#include <QWidget>

// The capture row under the canvas in the Stop Motion workspace: buttons of
// the capture commands.
class StopMotionControls : public QWidget {
    Q_OBJECT

public:
    explicit StopMotionControls(QWidget* parent = nullptr);
};

// The capture panel beside the canvas in the Stop Motion workspace; its first
// page holds the camera controls.
class StopMotionController : public QWidget {
    Q_OBJECT

public:
    explicit StopMotionController(QWidget* parent = nullptr);

    int currentIndex() const { return 0; }

signals:
    void controlsTabChanged(int index);
};
