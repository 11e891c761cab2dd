#pragma once

#include "model/LazyRecord.h"
#include "model/SegmentShape.h"

#include <QPointF>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class Hub;
class Figure;
class Frame;

// The simulated tip of one segment with dynamics on, in scene pixels.
struct SegmentSpringState {
    QPointF position;
    QPointF previousPosition;
    QPointF lastTarget;
};

// Every dynamic segment of one layer, by (figure id, segment id).
using DynamicsState = std::map<std::pair<int, int>, SegmentSpringState>;

// What the swing did to one figure of a frame: every segment's angle, vector
// and outline, for the pose the signature names.
struct DynamicsFigurePose {
    int figureId = -1;
    std::uint64_t signature = 0;
    struct SegmentPose {
        double angle = 0.0;
        double dx = 0.0;
        double dy = 0.0;
        // Shared with the swung segment: handing it back takes no copy.
        LazyRecord<SegmentShape> shape;
    };
    std::vector<SegmentPose> segments;
};
using DynamicsFramePose = std::vector<DynamicsFigurePose>;

// The timeline simulation of one layer: the state after every frame up to
// the last one simulated, and the swung figures of those frames, so that a
// frame shown again takes them without rebuilding its geometry.
struct DynamicsLayerCache {
    int lastFrame = -1;
    std::map<int, DynamicsState> frames;
    std::map<int, DynamicsFramePose> poses;
};

// Swings the figure's dynamic segments like damped springs behind its pose,
// pushed by the wind; applyOnly only turns them as the state says.
void simulateFigureDynamics(Figure& figure, DynamicsState& state, double dt, bool applyOnly,
                            QPointF wind);
// Where a segment hanging on parentId starts: a dynamic parent's simulated
// tip, else the parent's end, the figure's position for a root, else fallback.
QPointF dynamicsBasePoint(const Figure& figure, int figureId, int parentId,
                          const DynamicsState& state, QPointF fallback);
// Turns the still children of the segment, and theirs, by delta radians;
// dynamic children and all below them keep their angles.
void rotateChildSegments(Figure& figure, int parentId, double delta);
bool frameHasDynamicSegments(const Frame& frame);
// The angles of the state on every figure of the frame; the state stays.
void applyDynamicsState(Frame& frame, const DynamicsState& state);
// The signature of each figure's pose before the swing, 0 for a figure
// without dynamic segments.
std::vector<std::uint64_t> dynamicsPoseSignatures(const Frame& frame);
// The frame's swung figures as a pose to keep, with the signatures taken
// before the swing.
DynamicsFramePose recordDynamicsPose(const std::vector<std::uint64_t>& signatures,
                                     const Frame& swung);
// Puts the kept pose on the frame; false, with the frame untouched, when a
// figure with dynamic segments is missing from it or its pose changed since.
bool applyDynamicsPose(Frame& frame, const DynamicsFramePose& pose);

// Segment dynamics: the timeline simulation, cached per layer and frame so
// a frame shows the same swing however it is reached, and the live preview's
// own state, stepped in real time.
class SegmentDynamics {
public:
    // The swing of a resolved frame, simulated forward from the last cached
    // frame (from frame 0 after a two-second warm-up); true when the frame
    // has dynamic segments and took their angles.
    bool resolveFrame(Hub& hub, Frame& frame, int frameNumber, int layer, int fps);
    void stepLive(int layer, Frame& frame, double dt, QPointF wind);
    bool applyLive(int layer, Frame& frame) const;
    void clearCache() { frameCache.clear(); }
    // Drops the cached states of the frame and later ones on every layer.
    void invalidateFrom(int frame);
    void clearLive() { liveState.clear(); }

    std::map<int, DynamicsLayerCache> frameCache;
    std::map<int, DynamicsState> liveState;
};
