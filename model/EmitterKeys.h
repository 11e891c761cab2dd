#pragma once

#include "model/SceneFx.h"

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
