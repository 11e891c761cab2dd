#pragma once

#include <QWidget>

// The motion capture panel: drives figures from the camera. Always floats.
class MotionPanel : public QWidget {
    Q_OBJECT

public:
    explicit MotionPanel(QWidget* parent = nullptr);

    // Brings the camera side up to date with the Director.
    void refresh();
    // The window that records a pose from the camera into the action library.
    void showCaptureWindow();

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};
