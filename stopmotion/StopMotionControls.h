#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

// The capture row under the canvas in the Stop Motion workspace: buttons of
// the capture commands.
class StopMotionControls : public QWidget {
    Q_OBJECT

public:
    explicit StopMotionControls(QWidget* parent = nullptr);
};

// The capture panel beside the canvas in the Stop Motion workspace; its first
// page holds the camera controls.
// It lists the cameras and shows the chosen camera's live view.
class StopMotionController : public QWidget {
    Q_OBJECT

public:
    explicit StopMotionController(QWidget* parent = nullptr);

    int currentIndex() const { return 0; }

signals:
    void controlsTabChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCameraList(const QStringList& names, const QString& selected);
    void showLiveView();

    QComboBox* m_cameraChoice = nullptr;
    QLabel* m_cameraStatus = nullptr;
    QLabel* m_liveView = nullptr;
    bool m_listed = false;
};
