/*
 * Derives the effects of a figure or the scene from clips, and keeps effect stacks and clips
 * linked. A clip decides an effect's kind, its order and the frames where it is active, while the
 * other settings live in the stack entry that carries the clip's id. Syncing links stack entries
 * to clips, resolving rebuilds a stack for a frame, and merging hands clips from one figure to
 * another. New clip ids come from a counter passed by reference, which must stay above the ids in
 * use, or a lookup by id could find the wrong clip.
 */
#include "fx/FxClipResolve.h"

#include "model/Figure.h"

#include <algorithm>

namespace {

// Clips of a scope (and figure, for figure scope) in stack order.
std::vector<const FxClip*> clipsInStackOrder(const std::vector<FxClip>& clips, int scope,
                                             int figureId) {
    // These pointers lead into the clips vector, so they are valid only until it is changed in
    // size.
    std::vector<const FxClip*> found;
    for (const FxClip& clip : clips) {
        if (clip.scope == scope && (scope != FigureScope || clip.figure == figureId))
            found.push_back(&clip);
    }
    // The sort is stable, so clips with equal stack values keep their list order and effects don't
    // swap places between calls.
    std::stable_sort(found.begin(), found.end(),
                     [](const FxClip* a, const FxClip* b) { return a->stack < b->stack; });
    return found;
}

bool isEmitterKind(int kind) {
    return kind == SceneFx::Particles || kind == SceneFx::Light;
}

} // namespace

bool fxClipActiveAt(const FxClip& clip, double frame) {
    // Both ends count, and the frame may be fractional. With in 10 and out 20, frame 20 is active
    // and 20.5 is not; with in 10 and out -1, every frame from 10 on is active.
    return clip.enabled && frame >= clip.in && (clip.out < clip.in || frame <= clip.out);
}

const FxClip* findFxClip(const std::vector<FxClip>& clips, int id) {
    if (id < 0)
        return nullptr;
    const auto clip =
        std::find_if(clips.begin(), clips.end(), [id](const FxClip& c) { return c.id == id; });
    return clip == clips.end() ? nullptr : &*clip;
}

void duplicateFxClipsForFigure(std::vector<FxClip>& clips, int& nextClipId, int fromFigure,
                               int toFigure) {
    if (fromFigure < 0 || toFigure < 0 || fromFigure == toFigure)
        return;
    // Fixed before the loop, so that the copies appended below aren't visited themselves.
    const std::size_t count = clips.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (clips[i].scope != FigureScope || clips[i].figure != fromFigure)
            continue;
        // Copied into a local first, because push_back() may move the storage that clips[i] refers
        // to.
        FxClip copy = clips[i];
        copy.figure = toFigure;
        copy.id = nextClipId++;
        clips.push_back(std::move(copy));
    }
}

void pruneFigureFxClips(std::vector<FxClip>& clips, const std::set<int>& figureIds) {
    // Scene clips stay whatever the set holds, while an empty set removes all figure clips.
    std::erase_if(clips, [&figureIds](const FxClip& clip) {
        return clip.scope == FigureScope && !figureIds.contains(clip.figure);
    });
}

void resolveFigureFxClips(std::vector<FigureFx>& stack, const std::vector<FxClip>& layerClips,
                          double frame, int figureId) {
    // Collected separately because every lookup below reads the old stack. A figure without clips
    // ends up with an empty stack.
    std::vector<FigureFx> resolved;
    for (const FxClip* clip : clipsInStackOrder(layerClips, FigureScope, figureId)) {
        auto base = std::find_if(stack.begin(), stack.end(),
                                 [clip](const FigureFx& fx) { return fx.clipId == clip->id; });
        // An entry not yet linked by id is matched by place and kind. With two entries in the
        // stack, a clip at place 2 fails the range check and starts from default settings.
        if (base == stack.end() && clip->stack >= 0 && clip->stack < int(stack.size()) &&
            stack[std::size_t(clip->stack)].kind == clip->type)
            base = stack.begin() + clip->stack;
        FigureFx fx = base == stack.end() ? FigureFx() : *base;
        fx.kind = clip->type;
        fx.clipId = clip->id;
        // An inactive clip still gets an entry, only flagged, so its settings aren't lost on
        // frames outside its span.
        fx.clipActive = fxClipActiveAt(*clip, frame);
        resolved.push_back(fx);
    }
    stack = std::move(resolved);
}

std::vector<SceneFx> resolveSceneFxClips(const std::vector<FxClip>& clips,
                                         const std::vector<SceneFx>& emitters, double frame) {
    std::vector<SceneFx> stack;
    for (const FxClip* clip : clipsInStackOrder(clips, SceneScope, -1)) {
        if (isEmitterKind(clip->type))
            continue;
        // Filters start from default settings here; only the kind, tween type, clip link and
        // active flag are filled in.
        SceneFx fx;
        fx.kind = clip->type;
        fx.tweenType = SceneFx::defaultTweenType(clip->type);
        fx.clipId = clip->id;
        fx.clipActive = fxClipActiveAt(*clip, frame);
        stack.push_back(fx);
    }
    stack.insert(stack.end(), emitters.begin(), emitters.end());
    return stack;
}

void applySceneFxClips(std::vector<SceneFx>& stack, const std::vector<FxClip>& clips,
                       double frame) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        SceneFx& fx = stack[i];
        const FxClip* clip = findFxClip(clips, fx.clipId);
        if (!clip) {
            const auto byPlace = std::find_if(clips.begin(), clips.end(), [&](const FxClip& c) {
                return c.scope == SceneScope && c.type == fx.kind && c.stack == int(i);
            });
            clip = byPlace == clips.end() ? nullptr : &*byPlace;
        }
        if (clip)
            fx.clipActive = fxClipActiveAt(*clip, frame);
    }
}

// Disabled clips and clips inactive at the current frame count as well, since the mere presence of
// a clip decides how figures are merged.
bool hasFigureFxClips(const std::vector<FxClip>& clips, int figureId) {
    return std::any_of(clips.begin(), clips.end(), [&](const FxClip& clip) {
        return clip.scope == FigureScope && clip.figure == figureId;
    });
}

void syncFigureFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                       int layerIndex, int figureId, bool create) {
    for (std::size_t index = 0; index < stack.size(); ++index) {
        FigureFx& effect = stack[index];
        const auto found = std::find_if(clips.begin(), clips.end(), [&](const FxClip& clip) {
            return clip.scope == FigureScope && clip.figure == figureId &&
                   clip.type == effect.kind && clip.stack == int(index);
        });
        if (found != clips.end()) {
            effect.clipId = found->id;
            continue;
        }
        // Without create, an unmatched effect keeps the clip id it already had.
        if (!create)
            continue;
        FxClip clip;
        clip.id = nextClipId++;
        clip.scope = FigureScope;
        clip.type = effect.kind;
        clip.enabled = effect.enabled;
        clip.layer = layerIndex;
        clip.figure = figureId;
        clip.stack = int(index);
        clips.push_back(clip);
        effect.clipId = clip.id;
    }
}

void mergeJoinedFigureFx(std::vector<FxClip>& clips, int& nextClipId, int layerIndex,
                         Figure& dragged, Figure& target) {
    // Both answers are taken before any syncing, which adds clips and would change them.
    const bool draggedClips = hasFigureFxClips(clips, dragged.id);
    const bool targetClips = hasFigureFxClips(clips, target.id);
    if (!draggedClips && !targetClips) {
        target.fxStack.insert(target.fxStack.end(), dragged.fxStack.begin(),
                              dragged.fxStack.end());
        return;
    }
    // The figure without clips gets them for its stack first, so that no
    // effect is lost when the clips decide the stack.
    if (targetClips && !draggedClips && !dragged.fxStack.empty())
        syncFigureFxClips(dragged.fxStack, clips, nextClipId, layerIndex, dragged.id, true);
    if (draggedClips && !targetClips && !target.fxStack.empty())
        syncFigureFxClips(target.fxStack, clips, nextClipId, layerIndex, target.id, true);
    // The first place above all of the target's clips. Target places 0 and 2 give 3, so dragged
    // clips at 0 and 1 move to 3 and 4; a target without clips gives 0.
    int above = 0;
    for (const FxClip& clip : clips)
        if (clip.scope == FigureScope && clip.figure == target.id)
            above = std::max(above, clip.stack + 1);
    for (FxClip& clip : clips) {
        if (clip.scope != FigureScope || clip.figure != dragged.id)
            continue;
        clip.stack += above;
        clip.figure = target.id;
    }
    target.fxStack.clear();
}
