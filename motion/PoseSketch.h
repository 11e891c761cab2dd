#pragma once

#include "motion/MotionLibrary.h"

#include <QColor>
#include <QImage>
#include <QPointF>

#include <vector>

struct PoseSketchLine {
    QPointF from;
    QPointF to;
    QColor colour;
};

// The small schematic figure that shows a library pose: straight coloured
// limbs, a spine, a neck and a round head, in logical pixels with y down and
// the pelvis near the origin.
struct PoseSketch {
    std::vector<PoseSketchLine> lines;
    QPointF headCentre;
    QColor headColour = QColor(243, 243, 243);
    bool hasHead = false;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool hasBounds = false;
};

struct PoseSketchBounds {
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool valid = false;
};

PoseSketch buildPoseSketch(const PoseFrame& pose, int view, bool withTravel);
QColor partColor(int part);
PoseSketchBounds poseSketchBounds(const PoseFrame& pose, int view);
// The box is centred and scaled into a square of `size` logical pixels.
QImage renderPoseSketch(const PoseSketch& sketch, float minX, float minY, float maxX, float maxY,
                        int size, double devicePixelRatio);
// A null image when the sketch has no bounds.
QImage renderPoseImage(const PoseFrame& pose, int view, int size, double devicePixelRatio,
                       const PoseSketchBounds& fixed);
// One image for a pose, ten for an action, all at one scale; none without
// the library or for an index outside its lists.
std::vector<QImage> makeLibraryThumbnails(bool isPose, int index, double yaw, double pitch,
                                          bool foreshorten, double devicePixelRatio);
