#pragma once

#include <QObject>

// What the stop-motion panels share with the scene: its frame rate, the
// playhead and the frame the next capture fills.
class StopMotionHost : public QObject {
    Q_OBJECT

public:
    static StopMotionHost* instance();

    double frameRate = 12.0;
    int playheadFrame = 0;
    int cameraAt = 0;

private:
    StopMotionHost() = default;
};
