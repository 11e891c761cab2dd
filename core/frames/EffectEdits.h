#pragma once

#include <vector>

class Director;
struct FigureFx;
struct SceneFx;

// Edits of scene emitters and figure Energy effects made on the canvas.

// The first particle or light entry of that emitter in a stack; null when none.
SceneFx* emitterEntry(std::vector<SceneFx>& stack, int emitterId);
// The frame emitter edits address: the shown frame while playing, else the playhead.
int emitterEditFrame(const Director& director);
// The nearest scene-effect key at or before the frame whose stack holds a
// particle or light effect of that emitter; -1 when none.
int findFxKeyframeOwningParticle(const Director& director, int emitterId, int frame);

// An Energy effect edited on the canvas, into that stack index of the
// selected figure at the playhead; while dragging without an undo step.
void applySegmentAuraCanvasEdit(Director& director, int stackIndex, const FigureFx& updated,
                                bool dragging);
