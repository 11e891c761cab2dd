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
// Shows an emitter edit in its owning key while it is dragged: no undo step,
// the project not marked modified.
void previewParticleEmitterEdit(Director& director, const SceneFx& updated);
// Writes an emitter into its owning key as one undo step.
void applyParticleEmitterEdit(Director& director, const SceneFx& updated);

// The figure effect the canvas handles edit: a stack index of a figure.
struct SelectedFigureFx {
    int stackIndex = -1;
    int figureId = -1;
};
SelectedFigureFx selectedFigureFx(const Director& director);
// The stack index (-1 clears) for the first selected figure; announces a change.
void setSelectedFigureFx(Director& director, int stackIndex);
// An Energy effect edited on the canvas, into that stack index of the
// selected figure at the playhead; while dragging without an undo step.
void applySegmentAuraCanvasEdit(Director& director, int stackIndex, const FigureFx& updated,
                                bool dragging);
