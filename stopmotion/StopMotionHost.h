#pragma once

#include <QObject>

// What the stop-motion panels share with the scene: its frame rate, the
// playhead, the frame the next capture fills and the camera-path tools.
class StopMotionHost : public QObject {
    Q_OBJECT

public:
    static StopMotionHost* instance();

    // Path tools: 0 none, 1 bypass, 2 move, 3 and up draw paths. Announces
    // a change only.
    void setActivePathTool(int tool);
    // The camera-paths overlay, whose visibility enables the path tools.
    void setPathsOverlayVisible(bool visible);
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
    bool pathToolActive = false; // the paths overlay is shown
    int pathTool = 0;
    int selectedPath = -1;
    int selectedPathPoint = -1;
    int deleteFocus = NoDeleteFocus;
    // The workspace mirrors the canvas view.
    bool viewFlippedHorizontally = false;

signals:
    void pathsChanged();
    void activePathToolChanged(int tool);
    void pathsOverlayVisibleChanged(bool visible);

private:
    StopMotionHost() = default;
};
