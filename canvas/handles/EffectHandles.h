#pragma once

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QPointF>

#include <optional>

class Director;

// What an emitter handle shapes: the table order is the drawing order.
enum EmitterHandleKind {
    LightStart = 0,
    LightEnd = 1,
    ArcRadius = 2,
    PulseRadius = 3,
    OrbRadius = 4,
    ParticlePosition = 5,
    ParticleArea = 6,
    GroundLine = 7,
};

// One handle of the selected emitter, in scene coordinates; rebuilt on use.
struct EmitterHandle {
    int emitterId = -1;
    int kind = LightStart;
    QPointF position;
    // The emitter's location at the edit frame.
    QPointF anchor;
};

// A handle drag: the effect as it was at the press and as the drag left it.
struct EmitterDrag {
    bool active = false;
    bool modified = false;
    int emitterId = -1;
    int handle = LightStart;
    QPointF grabOffset;
    SceneFx startState;
    SceneFx currentState;
    QPointF lastPointer;
};

// An Energy effect's origin (kind 0) or end point (kind 1), in scene coordinates.
struct AuraHandle {
    int stackIndex = -1;
    int kind = 0;
    QPointF position;
};

// An Energy handle drag; startState is the effect before the press, which
// the release restores before it records the final value.
struct AuraDrag {
    bool active = false;
    bool modified = false;
    int stackIndex = -1;
    int handle = 0;
    QPointF grabOffset;
    FigureFx startState;
    FigureFx currentState;
};

// The particle or light effect of that emitter in the scene state resolved
// at the frame; none while no effect of the state is enabled and live.
std::optional<SceneFx> findEmitter(Director* director, int emitterId, int frame);
// A figure of the current key lies under the scene point: its origin or a
// segment end within 12 widget pixels (Manhattan), or the nearest-figure pick.
bool figureUnderCanvasPoint(Director* director, QPointF scenePoint);
