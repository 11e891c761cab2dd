#pragma once

#include "model/SceneFx.h"

#include <QPointF>

#include <utility>
#include <vector>

// The key tracks of particle and light emitters: sorted by frame, one key a
// frame, read linearly between keys and held outside them.

// The size or area track's value at a possibly fractional frame; the fallback
// without keys.
std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterSizeKey>& keys, double frame,
                                            std::pair<double, double> fallback);
std::pair<double, double> emitterPairKeysAt(const std::vector<EmitterAreaKey>& keys, double frame,
                                            std::pair<double, double> fallback);
// The index of the key at exactly that frame, -1 when there is none.
int emitterMotionKeyIndex(const std::vector<EmitterMotionKey>& keys, int frame);
int emitterPairKeyIndex(const std::vector<EmitterSizeKey>& keys, int frame);
int emitterPairKeyIndex(const std::vector<EmitterAreaKey>& keys, int frame);
// Overwrites the key at the frame, or adds one and keeps the track sorted.
void setEmitterMotionKey(std::vector<EmitterMotionKey>& keys, int frame, double x, double y,
                         double x2, double y2);
void setEmitterPairKey(std::vector<EmitterSizeKey>& keys, int frame, double a, double b);
void setEmitterPairKey(std::vector<EmitterAreaKey>& keys, int frame, double width, double height);

// An emitter's location, normalised to the scene (scene x = x * width / 2
// about the centre): the start point and, for a light, its end point.
struct EmitterLocation {
    double x = 0.0;
    double y = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// The location and the spawn area (fractions of the scene size) at a frame,
// from the key tracks when there are keys, else from the stored fields.
EmitterLocation emitterLocationAt(const SceneFx& fx, double frame);
QPointF emitterAreaAt(const SceneFx& fx, double frame);
// Keys the frame when the effect has motion keys and the location there
// moved (by 1e-9 or more), else moves the stored location.
void setEmitterLocation(SceneFx& fx, int frame, const EmitterLocation& location);
// The same rule for the particle size and spawn-area tracks.
void setEmitterSizeAt(SceneFx& fx, int frame, double start, double end);
void setEmitterAreaAt(SceneFx& fx, int frame, double width, double height);
// The stored location the emitter keeps when it has no location keys.
void setEmitterStaticLocation(SceneFx& fx, const EmitterLocation& location);
// The light's mode read into 0..3.
int lightModeOf(const SceneFx& fx);
// A bolt (mode 0, or mode 1 without the ring) runs to an end point.
bool lightHasEndPoint(const SceneFx& fx);
// The ring of an arc circle (index 0), a pulse (1) or an orb (2) in scene
// pixels; hasRing false and 0 for every other light.
double lightRingRadius(const SceneFx& fx, int sceneWidth, int sceneHeight, bool& hasRing,
                       int& ringIndex);
// The squared distance from p to the segment a-b (to a when it is a point).
double squaredLengthToSegment(QPointF p, QPointF a, QPointF b);
