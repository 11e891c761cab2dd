#pragma once

#include <QPointF>
#include <QString>

#include <utility>
#include <vector>

// A mark of an in-between frame's segment: a circle, or a diamond.
struct TweenHandleMark {
    QPointF position;
    int id = -1;
    int figureId = -1;
    bool diamond = false;
};

struct FrameCounterLabel {
    QPointF point;
    QString text;
};

// The eye-look pad of a clip segment: where it sits, its extents and the look
// offset that reaches its rim.
struct LookPad {
    bool shown = false;
    QPointF centre;
    double radiusX = 0.0;
    double radiusY = 0.0;
    double rangeX = 120.0;
    double rangeY = 120.0;
    int figureId = -1;
    int segmentId = -1;
};

// What one paint collects for the overlays to draw and the pointer to hit-test,
// in scene units. Emptied at the start of every paint.
struct CanvasHandleLists {
    std::vector<QPointF> figureOriginHandles;
    std::vector<QPointF> attachedFigureOriginHandles;
    std::vector<QPointF> jointHandles;
    std::vector<QPointF> clipJointHandles;
    std::vector<QPointF> selectedFigureJointHandles;
    std::vector<QPointF> selectedSegmentJointHandles;
    std::vector<QPointF> smartJointHandles;
    std::vector<QPointF> selectedClipJointHandles;
    std::vector<QPointF> anchorHandles;
    std::vector<QPointF> bendHandles;
    std::vector<QPointF> bendyBendHandles;
    // The stroke-edit overlay: anchors, sharp corners (drawn with the smart
    // joints), the target's anchor and its handle lines.
    std::vector<QPointF> strokeEditAnchors;
    std::vector<QPointF> strokeEditCornerAnchors;
    std::vector<QPointF> strokeEditTargetAnchors;
    std::vector<std::pair<QPointF, QPointF>> strokeEditSegments;
    // The first corner of the polyfill being built, and the look pad.
    std::vector<QPointF> pendingPolyfillFirstPoint;
    LookPad lookPad;
    std::vector<FrameCounterLabel> frameCounterLabels;
    std::vector<TweenHandleMark> tweenHandleMarks;
    std::vector<QPointF> toolStartPoints;
    std::vector<QPointF> toolEndPoints;
    // The fill tool's dots: every polyfill's marker, the selected polyfill's
    // corners, and the first and further corners of the one being built.
    std::vector<QPointF> polyfillMarkers;
    std::vector<QPointF> selectedPolyfillPoints;
    QPointF polyfillStartPoint{-1, -1};
    std::vector<QPointF> fillPoints;

    void clear() { *this = CanvasHandleLists(); }
};

// Moves the per-paint lists aside for a scope and puts them back at
// its end, dropping whatever was collected in between.
class HandleListStash {
public:
    explicit HandleListStash(CanvasHandleLists& lists);
    ~HandleListStash();
    HandleListStash(const HandleListStash&) = delete;
    HandleListStash& operator=(const HandleListStash&) = delete;

private:
    CanvasHandleLists& m_lists;
    CanvasHandleLists m_saved;
};
