#pragma once

#include "model/Frame.h"

#include <QPointF>

#include <vector>

// One rig edit over the rig target keys, with their frames before it, so
// that the whole edit is one undo step.
struct PendingRigEdit {
    bool open = false;
    std::vector<int> keys;
    std::vector<Frame> before;
};

// The real pose of the figure whose rig is edited in bind pose, to give it
// back when the bone tool lets go of it.
struct BindPoseSnapshot {
    struct SegmentVector {
        int id = -1;
        double dx = 0.0;
        double dy = 0.0;
    };
    bool active = false;
    int figureId = -1;
    int hostId = -1;
    int key = -1;
    int layerIndex = -1;
    QPointF position;
    QPointF pictureOrigin;
    bool hasPicture = false;
    std::vector<int> boneIds;
    std::vector<SegmentVector> vectors;
};

// Where the edited host's picture lies while the bone tool is on.
struct RigAnchor {
    bool valid = false;
    QPointF start;
    QPointF end;
};

// A drag of a curved bone's control point, and the neighbour whose control
// point mirrors it through their shared joint.
struct BoneDragState {
    bool dragging = false;
    bool changed = false;
    bool undoBegun = false;
    int part = 0; // 0 control point 1, 1 control point 2
    bool partnerCustom = false;
    bool partnerIsChild = false;
    int figureId = -1;
    int segmentId = -1;
    int partnerId = -1;
    // In the segments' own frames.
    QPointF control1;
    QPointF control2;
    QPointF partnerControl1;
    QPointF partnerControl2;
    double partnerHandleLength = 0.0;
};
