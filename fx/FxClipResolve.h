#pragma once

#include "model/FxClip.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <vector>

// Whether a clip drives its effect at the frame: from its in frame to its out
// frame, open at the end when out lies before in.
bool fxClipActiveAt(const FxClip& clip, double frame);
// The clip with that id; null when absent or for a negative id.
const FxClip* findFxClip(const std::vector<FxClip>& clips, int id);
// Replaces a figure's effect stack by one entry per figure-scope clip of that
// figure, in stack order. An entry keeps the settings of the stack entry the
// clip drove before (same clip id, else same place and kind).
void resolveFigureFxClips(std::vector<FigureFx>& stack, const std::vector<FxClip>& layerClips,
                          double frame, int figureId);
// The scene effect stack from the scene-scope clips, with the emitter
// effects placed after the filters.
std::vector<SceneFx> resolveSceneFxClips(const std::vector<FxClip>& clips,
                                         const std::vector<SceneFx>& emitters, double frame);
// Sets each entry's active flag from its clip (by clip id, else the scene
// clip of the same kind at the entry's place); entries without a clip stay.
void applySceneFxClips(std::vector<SceneFx>& stack, const std::vector<FxClip>& clips,
                       double frame);
