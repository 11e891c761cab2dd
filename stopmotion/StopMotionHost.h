#pragma once

#include "stopmotion/CaptureFrame.h"
#include "stopmotion/paths/MotionPath.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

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
    // Asks the timing graph shown last to remove its selected point; false
    // when none is selected.
    bool deleteSelectedPathPoint();

    // ---- Motion paths (index arguments out of range do nothing) ----
    const std::vector<MotionPath>& paths() const { return m_paths; }
    // A path without points is ignored; the new path becomes the selection.
    void addPath(const MotionPath& path);
    void clearPaths();
    void translatePath(int index, const QPointF& delta);
    void resizePath(int index, bool top, bool bottom, bool left, bool right, const QPointF& point,
                    bool keepAspect, bool finish);
    void setPathOutline(int index, const QPainterPath& outline);
    void setPathStepMarks(int index, const std::vector<MotionPathStepMark>& marks);
    void setSelectedPathColor(const QColor& color);
    void setSelectedPathWidth(int width);
    void setSelectedPathStepCount(int count);
    // quiet: a drag under way, the project is not marked modified yet.
    void setSelectedPathInterpPoints(const QList<QPointF>& curve, bool quiet);
    void setCurrentStep(int step);
    // A project's paths in place of the ones there are; none selected.
    void setPaths(const std::vector<MotionPath>& paths);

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
    // The timing graph the Delete command serves: the one shown last.
    QPointer<QObject> timingGraph;

signals:
    void captureAdded(CaptureFrame frame);
    // The still of a capture already shown could not be written there.
    void captureWriteFailed(const QString& fileName, const QString& folder);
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
    // The Delete command's request to the given timing graph.
    void removeGraphPointRequested(QObject* graph);

private:
    StopMotionHost();
    MotionPath* selected();
    static void markModified();

    std::vector<MotionPath> m_paths;
};
