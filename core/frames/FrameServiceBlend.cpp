// Blending two keys into an in-between at a tween's progress, and resolving
// a layer's frame.
#include "core/Hub.h"

#include "core/HubFigureBuild.h"
#include "core/MotionServices.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/IKChain.h"
#include "core/frames/Interpolation.h"
#include "core/frames/Wiggle.h"
#include "geometry/Utilities.h"
#include "model/FigurePlaces.h"

#include <algorithm>

// Passes straight through to tweenProgress; callers count span as the in-between frames, leaving
// out both keys, so keys at 4 and 12 give a span of 7.
double FrameService::getTweenProgress(int span, int offset, int type, int stepAmount) {
    return tweenProgress(span, offset, type, stepAmount);
}

// The variant for callers without stored keys to remember polars for: both memos are null, so
// interpolateFigure gets none.
Frame FrameService::blendFrames(const Frame& a, const Frame& b, double progress, int layerIndex,
                                bool baking) {
    return blendFrames(a, b, progress, layerIndex, baking, nullptr, nullptr);
}

// Walks a's figures and pairs them with b's by id, so the result has a's figures in a's order, and
// a figure found just in b stays out until its own key. When a memo vector is given, it must hold
// an entry for each figure of its frame, since it is indexed by figure position.
Frame FrameService::blendFrames(const Frame& a, const Frame& b, double progress, int layerIndex,
                                bool baking, std::vector<FigureHandlePolars>* polarsA,
                                std::vector<FigureHandlePolars>* polarsB) {
    // Built in a frame of its own and handed back whole: a frame kept for
    // its capacity had to be copied out, strokes and all, on every blend.
    Frame scratch;
    scratch.figures.reserve(std::max(a.figures.size(), b.figures.size()));
    const FigurePlaces twins(b.figures);

    for (std::size_t index = 0; index < a.figures.size(); ++index) {
        const Figure& from = a.figures[index];
        const std::size_t twin = twins.find(from.id);
        // Without a partner in b there is nothing to blend toward, so the figure is held unchanged
        // through the tween.
        if (twin == FigurePlaces::none) {
            scratch.figures.push_back(from);
            continue;
        }
        const Figure& to = b.figures[twin];
        Figure blended =
            interpolateFigure(from, to, progress, baking, polarsA ? &(*polarsA)[index] : nullptr,
                              polarsB ? &(*polarsB)[twin] : nullptr);
        applyAnchorIK(blended, from, to, progress,
                      motionServices().isMotionDrivenFigure(blended.id));
        // A figure that b shows detached is released for the whole tween, before the attachment
        // pass below could place it by its parent.
        if (blended.attachedFigure != -1 && to.attachedFigure == -1)
            blended.attachedFigure = -1;
        scratch.figures.push_back(std::move(blended));
    }
    // Attachments and shapes wait until the loop has finished, because an attached figure may
    // depend on one that is blended later in the list.
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    shapes.updateAttachmentsInFrame(scratch, false, true);
    buildEveryFigure(scratch, layerIndex, figureBuildServices(m_hub));
    return scratch;
}

Frame FrameService::blendKeys(int keyA, int keyB, double progress, int layerIndex, bool baking) {
    const Frame* a = keyAt(m_hub.layers, layerIndex, keyA);
    const Frame* b = keyAt(m_hub.layers, layerIndex, keyB);
    if (!a || !b)
        return Frame();
    // A key blended with itself takes one memo, for its first side.
    return blendFrames(*a, *b, progress, layerIndex, baking,
                       &m_handlePolars.key(layerIndex, keyA, a->figures.size()),
                       keyA == keyB ? nullptr
                                    : &m_handlePolars.key(layerIndex, keyB, b->figures.size()));
}

// Works from the layer it is handed, without the in-between cache, the pending-shape pass or
// physics. A frame with no governing key gives an empty frame.
Frame FrameService::resolveLayerFrame(const Layer& layer, int frame) {
    const KeyPosition position = findKeyInLayer(layer, frame, true);
    const auto owner = layer.frames.find(position.key);
    if (owner == layer.frames.end())
        return Frame();
    const Frame& key = owner->second;

    Frame resolved = key;
    if (position.offset > 0) {
        auto next = std::next(owner);
        // Clip-only keys do not end a tween, so the search runs on to the next full key. If there
        // is none, the copy of the governing key stands.
        while (next != layer.frames.end() && next->second.clipOnlyChange)
            ++next;
        if (next != layer.frames.end()) {
            const int span = next->first - position.key - 1;
            const double progress =
                getTweenProgress(span, position.offset, key.tweenType, key.tweenStepAmount);
            resolved = blendFrames(key, next->second, progress, 0, false);
            if (key.tweenType == Wiggle) {
                const int distance = next->first - position.key;
                // Wiggle motion takes a plain linear share of the distance between the keys: with
                // keys at 4 and 12, offset 2 gives 2 / 8 = 0.25.
                const double w = distance < 2 ? 0.5 : double(position.offset) / distance;
                applyWiggleMotion(resolved, w,
                                  m_hub.utilities ? *m_hub.utilities : Utilities::instance());
            }
        }
    }
    if (!layer.fxClips.empty()) {
        for (Figure& figure : resolved.figures)
            resolveFigureFxClips(figure.fxStack, layer.fxClips, double(frame), figure.id);
    }
    return resolved;
}
