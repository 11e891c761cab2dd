#pragma once

#include "model/FxClip.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <set>

class Figure;
#include <vector>

// Whether a clip drives its effect at the frame: from its in frame to its out
// frame, open at the end when out lies before in.
bool fxClipActiveAt(const FxClip& clip, double frame);
// The clip with that id; null when absent or for a negative id.
const FxClip* findFxClip(const std::vector<FxClip>& clips, int id);
// Appends, for every figure-scope clip of fromFigure, a copy that targets
// toFigure under the id nextClipId (then raised); nothing unless both ids
// are valid and differ.
void duplicateFxClipsForFigure(std::vector<FxClip>& clips, int& nextClipId, int fromFigure,
                               int toFigure);
// Erases the figure-scope clips whose figure is not in the set.
void pruneFigureFxClips(std::vector<FxClip>& clips, const std::set<int>& figureIds);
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

// Whether the clips hold a figure-scope clip of the figure.
bool hasFigureFxClips(const std::vector<FxClip>& clips, int figureId);
// Links every effect of the stack to the figure-scope clip of that figure,
// kind and stack index; with create, a missing clip is made (taking the next
// clip id) so that every effect ends up with one.
void syncFigureFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                       int layerIndex, int figureId, bool create);
// When a dragged figure joins a target: the effects of both go on the
// target's stack, or, when either has clips, every clip of the dragged figure
// goes to the target above the target's own clips (the stacks then come from
// the clips).
void mergeJoinedFigureFx(std::vector<FxClip>& clips, int& nextClipId, int layerIndex,
                         Figure& dragged, Figure& target);
