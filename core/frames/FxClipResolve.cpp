/*
 * Turns effect clips into the effect stacks of a figure, a layer or the scene at a given frame,
 * and carries stack edits back into the clips. Reading either builds a new stack from the clips in
 * stack order or writes clips into the entries that they back. Syncing goes the other way: it
 * matches entries with clips, writes clip ids into the entries and positions into the clips, and
 * can create or drop clips. Entry and clip are tied by clip id first, with kind and position as
 * the fallback, so a sync should precede code that relies on the ids alone.
 */
#include "core/frames/FxClipResolve.h"

#include "core/FxPropertyCatalog.h"
#include "core/frames/FxPropertyEval.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <type_traits>

namespace {

// The clips that pass the test, ordered by stack index and then by id.
template <typename Test>
std::vector<const FxClip*> clipsInStackOrder(const std::vector<FxClip>& clips, Test test) {
    std::vector<const FxClip*> found;
    for (const FxClip& clip : clips) {
        if (test(clip))
            found.push_back(&clip);
    }
    // Clips equal in both stack index and id keep their list order.
    std::stable_sort(found.begin(), found.end(), [](const FxClip* a, const FxClip* b) {
        return a->stack != b->stack ? a->stack < b->stack : a->id < b->id;
    });
    return found;
}

// An entry built from its clip alone; an Energy clip without its own
// lightning colour or target point falls back as older projects stored them.
FigureFx figureFxFromClip(const FxClip& clip, double frame) {
    FigureFx fx;
    fx.kind = clip.type;
    applyFxClip(fx, clip, frame);
    // Runs after applyFxClip so that the lightning colour and gradient are copied from the aura
    // values that call left in the entry.
    if (fx.kind == FigureFx::Energy) {
        if (!clip.findProp(QStringLiteral("auraLightningColor"))) {
            fx.auraLightningColor = fx.auraColor;
            fx.auraLightningGradient = fx.auraGradient;
        }
        // The two axes fall back separately: with only auraTargetX present, y stays as it was.
        if (!clip.findProp(QStringLiteral("auraTarget"))) {
            if (const FxProperty* x = clip.findProp(QStringLiteral("auraTargetX")))
                fx.auraTarget.setX(valueAt(*x, frame).number);
            if (const FxProperty* y = clip.findProp(QStringLiteral("auraTargetY")))
                fx.auraTarget.setY(valueAt(*y, frame).number);
        }
    }
    // A clip that is not active at the frame still yields an entry, so the length and order of the
    // stack do not vary with the frame.
    fx.active = fxClipActiveAt(clip, frame);
    return fx;
}

template <typename Test>
std::vector<FigureFx> figureStackFromClips(const std::vector<FxClip>& clips, double frame,
                                           Test test) {
    std::vector<FigureFx> stack;
    for (const FxClip* clip : clipsInStackOrder(clips, test))
        stack.push_back(figureFxFromClip(*clip, frame));
    return stack;
}

// The clip backing entry `index` of a stack: the one its clip id names when
// that clip passes `owned`, else the first owned clip of its kind and place.
template <typename Fx, typename Owned>
std::vector<FxClip>::const_iterator backingClip(const Fx& fx, int index,
                                                const std::vector<FxClip>& clips, Owned owned) {
    // The id comes first so that a clip stays with its entry after a reorder. The owned test keeps
    // an id from reaching a clip of another owner, in which case the search by place still runs.
    if (fx.clipId >= 0) {
        const auto byId = std::find_if(clips.begin(), clips.end(), [&](const FxClip& clip) {
            return clip.id == fx.clipId && owned(clip);
        });
        if (byId != clips.end())
            return byId;
    }
    return std::find_if(clips.begin(), clips.end(), [&](const FxClip& clip) {
        return owned(clip) && clip.type == fx.kind && clip.stack == index;
    });
}

// Who the clips of one sync belong to.
struct ClipOwner {
    // The layer and figure below are stamped onto matched clips only when the scope is not the
    // scene.
    int scope = SceneScope;
    int layer = -1;
    int figure = -1;
    // Beyond the scope: which clips a clip id may name.
    std::function<bool(const FxClip&)> namedById;
    // Which clips a place may match and which are dropped when left over.
    std::function<bool(const FxClip&)> owned;
    // Whether an empty stack alone drops the owner's clips.
    bool emptyStackDrops = true;
};

template <typename Fx, typename Ids, typename Read>
void syncOwnerClips(std::vector<Fx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                    bool create, const ClipOwner& owner, Ids ids, Read read) {
    // Without clips and without create there is nothing to match, and the entries keep the clip
    // ids they have.
    if (clips.empty() && !create)
        return;
    // Holds ids rather than pointers, because appending a clip below can move the whole vector.
    std::set<int> keep;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        Fx& fx = stack[i];
        if constexpr (std::is_same_v<Fx, SceneFx>) {
            // An emitter is skipped but still uses up its position: with an emitter at 0 and an
            // effect at 1, the effect's clip gets stack 1, and mergeSceneFxClips can put the
            // emitter back into slot 0.
            if (SceneFx::isEmitterKind(fx.kind))
                continue;
        }
        FxClip* clip = nullptr;
        if (fx.clipId >= 0) {
            for (FxClip& c : clips) {
                if (c.id == fx.clipId && c.scope == owner.scope && owner.namedById(c)) {
                    clip = &c;
                    break;
                }
            }
        }
        if (!clip) {
            // Clips claimed by earlier entries already carry a lower stack index, so a match by
            // place cannot claim one of them again.
            for (FxClip& c : clips) {
                if (c.scope == owner.scope && owner.owned(c) && c.type == fx.kind &&
                    c.stack == int(i)) {
                    clip = &c;
                    break;
                }
            }
        }
        if (!clip) {
            if (!create)
                continue;
            FxClip made;
            // The caller's counter is raised here and must stay above the ids in use, since ids
            // are what tie entries to clips.
            made.id = nextClipId++;
            made.scope = owner.scope;
            made.type = fx.kind;
            made.enabled = fx.enabled;
            for (const QString& id : ids(fx.kind))
                made.setStaticValue(id, read(fx, id));
            clips.push_back(std::move(made));
            // Taken only after the push_back, which may have reallocated the vector.
            clip = &clips.back();
        }
        // Matched clips are renumbered too; this is how a reordered stack reaches its clips.
        clip->stack = int(i);
        clip->type = fx.kind;
        if (owner.scope != SceneScope) {
            clip->layer = owner.layer;
            clip->figure = owner.figure;
        }
        fx.clipId = clip->id;
        keep.insert(clip->id);
    }
    // Guards against wiping clips when nothing could be matched: a stack of two unmatched entries
    // without create leaves the clips alone. With create, even an empty stack drops what the owner
    // has.
    if (create || !keep.empty() || (owner.emptyStackDrops && stack.empty())) {
        std::erase_if(clips, [&](const FxClip& clip) {
            return clip.scope == owner.scope && owner.owned(clip) && !keep.contains(clip.id);
        });
    }
}

} // namespace

const FxClip* findFxClip(const std::vector<FxClip>& clips, int id) {
    if (id < 0)
        return nullptr;
    const auto clip =
        std::find_if(clips.begin(), clips.end(), [id](const FxClip& c) { return c.id == id; });
    return clip == clips.end() ? nullptr : &*clip;
}

FxClip* findFxClip(std::vector<FxClip>& clips, int id) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting the constness away is valid because the vector came in as non-const.
    return const_cast<FxClip*>(findFxClip(std::as_const(clips), id));
}

bool hasFigureFxClips(const std::vector<FxClip>& clips, int figureId) {
    return figureId >= 0 && std::any_of(clips.begin(), clips.end(), [figureId](const FxClip& c) {
               return c.scope == FigureScope && c.figure == figureId;
           });
}

bool hasLayerFxClips(const std::vector<FxClip>& clips, int layerIndex) {
    return std::any_of(clips.begin(), clips.end(), [layerIndex](const FxClip& c) {
        return c.scope == LayerScope && (layerIndex < 0 || c.layer < 0 || c.layer == layerIndex);
    });
}

bool hasSceneFxClips(const std::vector<FxClip>& clips) {
    return std::any_of(clips.begin(), clips.end(), [](const FxClip& c) {
        return c.scope == SceneScope && !SceneFx::isEmitterKind(c.type);
    });
}

// Stack indexes stay as they are, so moved clips can share an index with clips toFigure already
// has; mergeJoinedFigureFx is the one that shifts them.
void retargetFigureFxClips(std::vector<FxClip>& clips, int fromFigure, int toFigure) {
    if (fromFigure < 0 || toFigure < 0 || fromFigure == toFigure)
        return;
    for (FxClip& clip : clips) {
        if (clip.scope == FigureScope && clip.figure == fromFigure)
            clip.figure = toFigure;
    }
}

void copyFigureFxClips(std::vector<FxClip>& clips, int& nextClipId, int fromFigure, int toFigure) {
    if (fromFigure < 0 || toFigure < 0 || fromFigure == toFigure)
        return;
    // The count is taken up front so that the walk leaves out the appended copies, and indexes
    // stay valid when push_back reallocates. With nextClipId 7 and two matching clips, the copies
    // get ids 7 and 8 and the counter ends at 9.
    const std::size_t count = clips.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (clips[i].scope != FigureScope || clips[i].figure != fromFigure)
            continue;
        FxClip copy = clips[i];
        copy.figure = toFigure;
        copy.id = nextClipId++;
        clips.push_back(std::move(copy));
    }
}

// An empty set erases every figure clip; layer and scene clips are never touched.
void pruneFigureFxClips(std::vector<FxClip>& clips, const std::set<int>& figureIds) {
    std::erase_if(clips, [&figureIds](const FxClip& clip) {
        return clip.scope == FigureScope && !figureIds.contains(clip.figure);
    });
}

void enableTrimmedFxClips(std::vector<FxClip>& clips) {
    for (FxClip& clip : clips) {
        // In 0 with out -1 is no trim and stays off; in 0 with out 0 counts as one, as does any in
        // above 0.
        if (!clip.enabled && (clip.in > 0 || (clip.out >= 0 && clip.out >= clip.in)))
            clip.enabled = true;
    }
}

void syncFigureFxClipEnabled(std::vector<FxClip>& clips, const std::vector<FigureFx>& stack) {
    for (const FigureFx& fx : stack) {
        // Looks up by id alone, without the fallback by place, so an entry with a negative clip id
        // is passed over.
        if (FxClip* clip = findFxClip(clips, fx.clipId))
            clip->enabled = fx.enabled;
    }
}

void syncSceneFxClipEnabled(std::vector<FxClip>& clips, const std::vector<SceneFx>& stack) {
    for (const SceneFx& fx : stack) {
        if (SceneFx::isEmitterKind(fx.kind))
            continue;
        if (FxClip* clip = findFxClip(clips, fx.clipId))
            clip->enabled = fx.enabled;
    }
}

void resolveFigureFxClips(std::vector<FigureFx>& stack, const std::vector<FxClip>& clips,
                          double frame, int figureId) {
    if (hasFigureFxClips(clips, figureId)) {
        // The old stack is replaced as a whole, including entries that no clip backs.
        stack = figureStackFromClips(clips, frame, [figureId](const FxClip& c) {
            return c.scope == FigureScope && c.figure == figureId;
        });
    } else if (figureId < 0) {
        // A figure without clips of its own keeps its stack untouched: only
        // an entry without an owning figure can match some clip.
        applyFxClipsInPlace(stack, clips, frame, figureId);
    }
}

std::vector<FigureFx> buildLayerFxStackFromClips(const std::vector<FxClip>& clips, int layerIndex,
                                                 double frame) {
    // Uses the same test as hasLayerFxClips, so the result is empty exactly when that function
    // returns false.
    return figureStackFromClips(clips, frame, [layerIndex](const FxClip& c) {
        return c.scope == LayerScope && (layerIndex < 0 || c.layer < 0 || c.layer == layerIndex);
    });
}

void applyFxClipsInPlace(std::vector<FigureFx>& stack, const std::vector<FxClip>& clips,
                         double frame, int ownerFigureId) {
    if (clips.empty())
        return;
    // With a negative owner, layer clips match whatever layer they name, since no layer index is
    // passed in.
    const int scope = ownerFigureId < 0 ? LayerScope : FigureScope;
    const auto owned = [scope, ownerFigureId](const FxClip& c) {
        return c.scope == scope && (ownerFigureId < 0 || c.figure == ownerFigureId);
    };
    for (std::size_t i = 0; i < stack.size(); ++i) {
        const auto clip = backingClip(stack[i], int(i), clips, owned);
        // An entry without a backing clip keeps its settings and its active flag.
        if (clip == clips.end())
            continue;
        applyFxClip(stack[i], *clip, frame);
        stack[i].active = fxClipActiveAt(*clip, frame);
    }
}

std::vector<SceneFx> mergeSceneFxClips(const std::vector<FxClip>& clips,
                                       const std::vector<SceneFx>& emitters, double frame) {
    const std::vector<const FxClip*> ordered = clipsInStackOrder(clips, [](const FxClip& c) {
        return c.scope == SceneScope && !SceneFx::isEmitterKind(c.type);
    });
    std::map<int, const FxClip*> bySlot;
    int lastSlot = -1;
    for (const FxClip* clip : ordered) {
        // The clips arrive with ids ascending, so among clips that share a stack index the highest
        // id holds the slot.
        bySlot[clip->stack] = clip;
        lastSlot = std::max(lastSlot, clip->stack);
    }
    // Emitters are tested on whole frames: 4.7 becomes 4, and floor takes -0.5 to -1 where a plain
    // cast would give 0.
    const int emitterFrame = int(std::floor(frame));
    auto nextEmitter = emitters.begin();
    // Advances the shared iterator, so callers must check for the end first.
    const auto takeEmitter = [&](std::vector<SceneFx>& stack) {
        SceneFx fx = *nextEmitter++;
        fx.active = fx.isEmitterActiveAt(emitterFrame);
        stack.push_back(std::move(fx));
    };
    std::vector<SceneFx> stack;
    // Covers both a gapless stack and clips with high indexes. With emitters A and B and clips at
    // stacks 1 and 4, the count is max(4, 5) = 5: slot 0 takes A, 1 a clip, 2 takes B, 3 stays
    // empty and adds nothing, 4 a clip, giving four entries.
    const int slotCount = std::max(int(emitters.size() + ordered.size()), lastSlot + 1);
    for (int slot = 0; slot < slotCount; ++slot) {
        const auto held = bySlot.find(slot);
        if (held != bySlot.end()) {
            SceneFx fx;
            fx.kind = held->second->type;
            fx.tweenType = fx.kind == SceneFx::Invert ? 0 : 1;
            applyFxClip(fx, *held->second, frame);
            fx.active = fxClipActiveAt(*held->second, frame);
            stack.push_back(std::move(fx));
        } else if (nextEmitter != emitters.end()) {
            takeEmitter(stack);
        }
    }
    while (nextEmitter != emitters.end())
        takeEmitter(stack);
    return stack;
}

void applySceneFxClipsInPlace(std::vector<SceneFx>& stack, const std::vector<FxClip>& clips,
                              double frame) {
    if (clips.empty())
        return;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        SceneFx& fx = stack[i];
        const FxClip* clip = findFxClip(clips, fx.clipId);
        if (!clip) {
            // The position counts emitters as well, just as syncOwnerClips numbers the clips.
            const auto byPlace = std::find_if(clips.begin(), clips.end(), [&](const FxClip& c) {
                return c.scope == SceneScope && c.type == fx.kind && c.stack == int(i);
            });
            clip = byPlace == clips.end() ? nullptr : &*byPlace;
        }
        if (!clip)
            continue;
        if (!SceneFx::isEmitterKind(fx.kind))
            applyFxClip(fx, *clip, frame);
        fx.active = fxClipActiveAt(*clip, frame);
    }
}

void syncFigureFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                       int layerIndex, int figureId, bool create) {
    if (figureId < 0)
        return;
    // One test serves for both matching by id and ownership, so a clip id can never pull in a clip
    // of another figure.
    const auto ofFigure = [figureId](const FxClip& c) { return c.figure == figureId; };
    syncOwnerClips(stack, clips, nextClipId, create,
                   ClipOwner{FigureScope, layerIndex, figureId, ofFigure, ofFigure, true},
                   figureFxPropertyIds, readFigureFxProperty);
}

void syncLayerFxClips(std::vector<FigureFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                      int layerIndex, bool create) {
    // A clip id may name a clip of any layer, so an entry moved from layer 1 to layer 3 takes its
    // clip along and the clip's layer becomes 3. Matching by place and dropping are limited to
    // this layer's clips and those with a negative layer.
    syncOwnerClips(
        stack, clips, nextClipId, create,
        ClipOwner{LayerScope, layerIndex, -1, [](const FxClip&) { return true; },
                  [layerIndex](const FxClip& c) { return c.layer < 0 || c.layer == layerIndex; },
                  true},
        figureFxPropertyIds, readFigureFxProperty);
}

void syncSceneFxClips(std::vector<SceneFx>& stack, std::vector<FxClip>& clips, int& nextClipId,
                      bool create) {
    // An empty scene stack drops no clips unless create is set, unlike the figure and layer syncs.
    syncOwnerClips(stack, clips, nextClipId, create,
                   ClipOwner{SceneScope, -1, -1, [](const FxClip&) { return true; },
                             [](const FxClip& c) { return !SceneFx::isEmitterKind(c.type); },
                             false},
                   sceneFxPropertyIds, readSceneFxProperty);
}

void mergeJoinedFigureFx(std::vector<FxClip>& clips, int& nextClipId, int layerIndex,
                         Figure& dragged, Figure& target) {
    // Both flags are read before any sync, because a sync can add clips; at most one of the two
    // syncs below then runs.
    const bool draggedClips = hasFigureFxClips(clips, dragged.id);
    const bool targetClips = hasFigureFxClips(clips, target.id);
    if (!draggedClips && !targetClips) {
        target.fxStack.insert(target.fxStack.end(), dragged.fxStack.begin(), dragged.fxStack.end());
        return;
    }
    // The figure without clips gets them for its stack first, so that no
    // effect is lost when the clips decide the stack.
    if (targetClips && !draggedClips && !dragged.fxStack.empty())
        syncFigureFxClips(dragged.fxStack, clips, nextClipId, layerIndex, dragged.id, true);
    if (draggedClips && !targetClips && !target.fxStack.empty())
        syncFigureFxClips(target.fxStack, clips, nextClipId, layerIndex, target.id, true);
    // Must be computed before the dragged clips change figure, or they would count as the target's
    // own. Target stacks 0 and 2 give 3, so dragged stacks 0 and 1 become 3 and 4; a target
    // without clips gives 0.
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
    // The clips now hold the effects of both figures, and resolveFigureFxClips rebuilds the stack
    // from them.
    target.fxStack.clear();
}
