#pragma once

#include <vector>

class Hub;
struct SceneFx;

// Lookups of the scene emitters that canvas and card edits address.

// The first particle or light entry of that emitter in a stack; null when none.
SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId);
// The frame emitter edits address: the shown frame while playing, else the playhead.
int emitterEditFrame(const Hub& hub);
// The nearest scene-effect key at or before the frame whose stack holds a
// particle or light effect of that emitter; -1 when none.
int findFxKeyframeOwningParticle(const Hub& hub, int emitterId, int frame);
