#pragma once

#include <QStatusBar>

class QLabel;

// The window's status bar: the current tool's hint on the left, the frame
// and the playback rate on the right; transient messages cover the hint.
class StatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit StatusBar(QWidget* parent = nullptr);

    // The hint of the Director's current tool (and of a running multi-stroke build).
    void updateInfoText();
    void updateFrameText(const QString& text);
    void updatePlaybackFps(double currentFps, double targetFps, bool playing);

    QString infoText() const;
    QString frameText() const;
    QString fpsText() const;

private:
    QLabel* m_info = nullptr;
    QLabel* m_frame = nullptr;
    QLabel* m_fps = nullptr;
};
