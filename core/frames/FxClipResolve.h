#pragma once

#include "model/FigureFx.h"
#include "model/FxClip.h"
#include "model/SceneFx.h"

#include <set>
#include <vector>

class Figure;

// ---- Clip lists ----------------------------------------------------------------------------
// The clip with that id; null when absent or for a negative id.
const FxClip* findFxClip(const std::vector<FxClip>& clips, int id);
FxClip* findFxClip(std::vector<FxClip>& clips, int id);
bool hasFigureFxClips(const std::vector<FxClip>& clips, int figureId);
// Layer clips of that layer (or of any layer for a negative index, and clips
// for any layer count for every index).
bool hasLayerFxClips(const std::vector<FxClip>& clips, int layerIndex);
// Scene clips other than emitters: the scene's effects are in clip mode.
bool hasSceneFxClips(const std::vector<FxClip>& clips);
void retargetFigureFxClips(std::vector<FxClip>& clips, int fromFigure, int toFigure);
// Appends, for every figure clip of fromFigure, a copy that targets toFigure
// under the id nextClipId (then raised); nothing unless both ids are valid
// and differ.
void copyFigureFxClips(std::vector<FxClip>& clips, int& nextClipId, int fromFigure, int toFigure);
// Erases the figure clips whose figure is not in the set.
void pruneFigureFxClips(std::vector<FxClip>& clips, const std::set<int>& figureIds);
// Switches on the disabled clips that carry a trim: older projects switched
// a clip off to hide it outside its range, which the range now does itself.
void enableTrimmedFxClips(std::vector<FxClip>& clips);
// Each entry's switch into the clip that backs it.
void syncFigureFxClipEnabled(std::vector<FxClip>& clips, const std::vector<FigureFx>& stack);
void syncSceneFxClipEnabled(std::vector<FxClip>& clips, const std::vector<SceneFx>& stack);

// ---- Stacks at a frame ---------------------------------------------------------------------
// A figure with clips gets one entry per clip, built from the clip alone;
// otherwise the entries that clips back are rewritten in place.
void resolveFigureFxClips(std::vector<FigureFx>& stack, const std::vector<FxClip>& clips,
                          double frame, int figureId);
// The stack the layer clips of that layer make at the frame.
std::vector<FigureFx> buildLayerFxStackFromClips(const std::vector<FxClip>& clips, int layerIndex,
                                                 double frame);
// Writes each entry's backing clip into it; a negative owner means layer
// clips, else the figure clips of that figure.
void applyFxClipsInPlace(std::vector<FigureFx>& stack, const std::vector<FxClip>& clips,
                         double frame, int ownerFigureId);
// The scene stack in clip mode: each clip at the slot its stack index names,
// the emitters filling the other slots in their order, then the rest of them.
std::vector<SceneFx> mergeSceneFxClips(const std::vector<FxClip>& clips,
                                       const std::vector<SceneFx>& emitters, double frame);
// Writes backing clips into a keyed scene stack; emitters take only their range.
void applySceneFxClipsInPlace(std::vector<SceneFx>& stack, const std::vector<FxClip>& clips,
                              double frame);

// ---- Keeping clips in step with a stack ----------------------------------------------------
// Matches every entry with its clip (by clip id, else by kind and place),
// with `create` making the missing clips from the entry's settings, writes
// the clip ids into the entries and drops the owner's clips left over.
void syncFigureFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                       int layerIndex, int figureId, bool create);
void syncLayerFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                      int layerIndex, bool create);
// Emitters never get clips.
void syncSceneFxClips(std::vector<SceneFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                      bool create);
// When a dragged figure joins a target: the effects of both go on the
// target's stack, or, when either has clips, every clip of the dragged figure
// goes to the target above the target's own clips (the stacks then come from
// the clips).
void mergeJoinedFigureFx(std::vector<FxClip>& clips, int& nextClipId, int layerIndex,
                         Figure& dragged, Figure& target);
