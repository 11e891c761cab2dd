#pragma once

#include <QPointF>

#include <map>
#include <utility>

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

// The timeline simulation of one layer: the state after every frame up to
// the last one simulated.
struct DynamicsLayerCache {
    int lastFrame = -1;
    std::map<int, DynamicsState> frames;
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

// Segment dynamics: the timeline simulation, cached per layer and frame so
// a frame shows the same swing however it is reached, and the live preview's
// own state, stepped in real time.
class SegmentDynamics {
public:
    // The swing of a resolved frame, simulated forward from the last cached
    // frame (from frame 0 after a two-second warm-up); true when the frame
    // has dynamic segments and took their angles.
    bool resolveFrame(Hub& director, Frame& frame, int frameNumber, int layer, int fps);
    void stepLive(int layer, Frame& frame, double dt, QPointF wind);
    bool applyLive(int layer, Frame& frame) const;
    void clearCache() { frameCache.clear(); }
    // Drops the cached states of the frame and later ones on every layer.
    void invalidateFrom(int frame);
    void clearLive() { liveState.clear(); }

    std::map<int, DynamicsLayerCache> frameCache;
    std::map<int, DynamicsState> liveState;
};
