#pragma once

#include <QPointF>

#include <vector>

// What the bone tool shows over its target: the rigid mesh cells and the
// rigidity brush circle.
struct RigBrushOverlay {
    std::vector<QPointF> cellQuads; // four points per cell
    bool brushShown = false;
    int brushMode = 0;
    QPointF brushCentre;
    double brushRadius = 0.0;
};

// One bone of the rig target as the bone tool draws it.
struct RigOverlayBone {
    int segmentId = -1;
    bool included = true;
    bool selected = false;
    bool root = false;
    QPointF start;
    QPointF end;
    std::vector<QPointF> chain;
    bool curveHandles = false;
    QPointF startHandle;
    QPointF endHandle;
};

// A curved bone chain: its points and, when curved, its two end handles.
struct CurvedChainOverlay {
    int figureId = -1;
    int segmentId = -1;
    std::vector<QPointF> points;
    bool curveHandles = false;
    QPointF startHandle;
    QPointF endHandle;
};

// The bone being dragged out with the bone tool.
struct BoneRubberBand {
    bool shown = false;
    QPointF start;
    QPointF end;
};
