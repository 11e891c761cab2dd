#pragma once

#include "physics/PhysicsBodySpec.h"

#include <QPointF>
#include <QRectF>

#include <map>
#include <vector>

class Hub;
class Figure;
class Frame;

constexpr double physicsPixelsPerMetre = 100.0;

struct PhysicsRunOptions {
    // Rebuild the geometry of every figure of each output frame.
    bool rebuildFigures = false;
    // The keyed pose of step i is the timeline's at start + i, else the start frame's.
    bool followTimeline = false;
    // Timeline frame of step 0 for explosions; negative: the start frame.
    int timelineBase = -1;
    // A frame whose explosions also fire on step 0; -1 for none.
    int extraExplosionFrame = -1;
};

// The scene rectangle around the origin, px.
QRectF physicsSceneRect(const Hub& hub);

// Steps one rigid-body world made of the specs' figures frameCount times
// from the start frames; out[layer][i] is the layer after i + 1 steps. The
// world lives only for the call.
void runPhysicsSimulation(Hub& hub, int startFrame, int frameCount,
                          const std::map<int, Frame>& startFrames, const std::vector<int>& layers,
                          const std::vector<PhysicsBodySpec>& specs,
                          std::map<int, std::vector<Frame>>& out, const PhysicsRunOptions& options);

// The specs of the start frames' figures: the physics-enabled ones, or every
// figure when none is.
std::vector<PhysicsBodySpec> gatherPhysicsBodySpecs(const std::map<int, Frame>& startFrames,
                                                    bool everyFigureWhenNone);

// World angle of the segment in radians; false when the figure lacks it.
bool segmentWorldAngle(const Figure& figure, int segmentId, double& radians);
