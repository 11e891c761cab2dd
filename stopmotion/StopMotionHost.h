#pragma once

#include "stopmotion/CaptureFrame.h"

#include <QImage>
#include <QObject>
#include <QString>

// The view state of the stop-motion workspace that the engine, the session,
// the canvas, the panels and the timeline share: live view, the capture
// camera's frame, the view switches, the motion-path tools and the test shot.
// Setters announce real changes only, unless they say otherwise.
class StopMotionHost : public QObject {
    Q_OBJECT

public:
    static StopMotionHost* instance();

    // The motion-path tools; None hides the overlay's tools, Bypass leaves
    // every click to the canvas tools.
    enum PathTool {
        None = 0,
        Bypass = 1,
        Move = 2,
        FreePath = 3,
        Line = 4,
        Rectangle = 5,
        Circle = 6,
    };
    // What the Delete command serves before any selection.
    enum DeleteTarget {
        DeleteNothing = 0,
        DeleteGraphPoint = 1,
        DeleteSelectedPath = 2,
    };

    void setShowLiveView(bool on);
    void setActivePathTool(int tool);
    // A count below 1 counts as 1.
    void setCaptureNumberOfFrames(int count);
    void setFlipHoriz(bool on);
    void setDifferenceMode(bool on);
    // Hiding the overlay also sets the tool to None first.
    void setPathsOverlayVisible(bool visible);
    // A null image is ignored.
    void setTestShot(const QImage& image, const QString& caption);
    void clearTestShot();

    // Selects without a range check and announces even an unchanged choice.
    void selectPath(int index);
    // Removes the selected camera path; false when none is selected.
    bool deleteSelectedPath();
    // Removes the selected point of the motion-path graph; false when none is.
    bool deleteSelectedPathPoint();

    bool showLiveView = true;
    // The frame the next capture fills.
    int cameraAtFrame = 0;
    // The frame the stop-motion view last moved to.
    int frameNumber = 0;
    double framesPerSecond = 12.0;
    // The workspace mirrors the canvas view.
    bool flipHoriz = false;
    // The line-up image is shown as its difference to the live view.
    bool differenceMode = false;
    // Timeline frames one capture fills; never below 1.
    int captureNumberOfFrames = 1;
    int selectedPath = -1;
    int selectedPathPoint = -1;
    bool pathPlaybackRunning = false;
    int activePathTool = None;
    int deleteTarget = DeleteNothing;
    bool pathsOverlayVisible = false;
    bool testShotShown = false;
    QImage testShotImage;
    QString testShotCaption;

signals:
    void captureAdded(CaptureFrame frame);
    void showLiveViewChanged(bool on);
    void captureNumberOfFramesChanged(int count);
    void updateTestShots();
    void testShotChanged();
    void flipHorizChanged(bool on);
    void differenceModeChanged(bool on);
    void newPathSelected(int path);
    void pathsChanged();
    void activePathToolChanged(int tool);
    void pathsOverlayVisibleChanged(bool visible);

private:
    StopMotionHost();
};
