// The frame renderer's warp state: how coarse and how large the clip warps
// in force draw.
#include "render/FrameRenderer.h"

#include "core/Hub.h"
#include "core/canvasedit/CanvasInputService.h"
#include "geometry/DrawingSegments.h"
#include "model/Figure.h"
#include "render/CanvasRenderer.h"
#include "render/FrameView.h"

#include <cmath>

FrameRenderer::FrameRenderer(CanvasRenderer& renderer, FrameView& view, Hub* const& hub)
    : figurePass(*this, renderer, view, hub)
    , renderer(renderer)
    , frameView(view)
    , hub(hub) {
    renderer.frameRenderer = this;
}

FrameRenderer::~FrameRenderer() {
    if (renderer.frameRenderer == this)
        renderer.frameRenderer = nullptr;
}

void FrameRenderer::resetGroupWarp() {
    renderer.groupWarp = GroupWarpData();
    warpedPolyfillPathCache.clear();
    // The GPU's copy of the chain is keyed by its hash: a new chain re-uploads.
    renderer.warpSpineHash = 0;
}

double FrameRenderer::groupWarpScale() const {
    double scale = 1.0;
    for (const GroupWarpData* warp = &renderer.groupWarp; warp; warp = warp->parent.get()) {
        if (!warp->active)
            continue;
        if (warp->hasPreTransform) {
            scale *= std::sqrt(std::abs(warp->preTransform.determinant()));
        } else if (!warp->skinned && warp->sourceLength > 0) {
            scale *= warp->spineLength / warp->sourceLength;
        }
    }
    return scale;
}

bool FrameRenderer::figureIsEmptyDrawing(const Figure& figure) {
    const int brush = figure.brush->brushIndex;
    return brush != 0 && !figureHasDrawingStrokes(figure);
}

bool FrameRenderer::quickWarpFills() const {
    return !frameView.playingSnapshot &&
           (frameView.pointerHeld || (hub && hub->canvasInput().canvasDragActive));
}

bool FrameRenderer::coarseWarpSteps() const {
    return frameView.playingSnapshot || quickWarpFills();
}
