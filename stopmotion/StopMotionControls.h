#pragma once

#include <QWidget>

class QPushButton;
class QSlider;
class QToolButton;
class StopMotion;

// The capture bar under the canvas in the Stop Motion workspace: the capture
// button, the line-up opacity, the view switches and the DSLR's live-view
// buttons. Every press goes to the capture engine once the session has made
// sure the capture folder fits the project.
class StopMotionControls : public QWidget {
    Q_OBJECT

public:
    explicit StopMotionControls(QWidget* parent = nullptr);

    // The capture command (Enter): a shot, or in time-lapse mode the start
    // or stop of the run.
    void triggerCapture();

    QPushButton* captureButton() const { return m_captureButton; }
    QSlider* onionSlider() const { return m_onionSlider; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onOnionOpacitySliderChanged(int value);
    void onCaptureButtonClicked(bool on);
    void onIntervalCaptureTimerTimeout();
    void onIntervalCountDownTimeout();
    void onIntervalToggled(bool on);
    void onIntervalStarted();
    void onIntervalStopped();
    void onNewCameraSelected(int index, bool useWebcam);
    void showDslrButtons(bool on);

    StopMotion* m_stopMotion = nullptr;
    QSlider* m_onionSlider = nullptr;
    QPushButton* m_captureButton = nullptr;
    QToolButton* m_focusButton = nullptr;
    QToolButton* m_pickFocusButton = nullptr;
    QToolButton* m_highQualityButton = nullptr;
};
