#pragma once

#include <QObject>

// What the stop-motion panels share with the scene: its frame rate, the
// playhead, the frame the next capture fills and the camera-path tools.
class StopMotionHost : public QObject {
    Q_OBJECT

public:
    static StopMotionHost* instance();

    // Path tools: 0 bypass, 1 move points, 2 and up draw paths.
    void setActivePathTool(int tool);
    // Removes the selected camera path; false when none is selected.
    bool deleteSelectedPath();
    // Removes the selected point of the motion-path graph; false when none is.
    bool deleteSelectedPathPoint();

    // What the Delete command serves before any selection.
    enum DeleteFocus {
        NoDeleteFocus = 0,
        ReferenceGraphFocus = 1,
        MotionPathFocus = 2,
    };

    double frameRate = 12.0;
    int playheadFrame = 0;
    int cameraAt = 0;
    bool pathToolActive = false;
    int pathTool = 0;
    int selectedPath = -1;
    int selectedPathPoint = -1;
    int deleteFocus = NoDeleteFocus;
    // The workspace mirrors the canvas view.
    bool viewFlippedHorizontally = false;

signals:
    void pathsChanged();

private:
    StopMotionHost() = default;
};
