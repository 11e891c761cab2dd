// Placing the frame: the view, export or image render a painter draws for,
// the clips being drawn, and the view and quality the effects are drawn at.
#include "render/CanvasRenderer.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "geometry/ClipPlacement.h"
#include "render/FrameSurface.h"

#include <QOpenGLWidget>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Sets up the coordinate system a painter draws in and gathers the view and quality values that
// effects need. applyViewTransform starts from identity and composes target margin, view or output
// centring, zoom, camera framing and clip placements for the screen, export or figure image case.
// Painter transforms nest, so the step added last acts first on a drawn point, and changing their
// order changes the picture. clipContextScale reduces the same clip chain to one factor, which
// effectView passes on with the frame, rate and pixel ratio.
void CanvasRenderer::applyViewTransform(QPainter& painter, bool viewOnly) const {
    painter.resetTransform();
    QPaintDevice* device = painter.device();
    double margin = 0.0;
    if (targets.figureFxDepth > 0 && canvasTargets.pad > 0 && device &&
        (device == targets.figureFxDevice || device == canvasTargets.mainPaintDevice.get() ||
         device == canvasTargets.groupPaintDevice.get() ||
         device == clipMasks.clipMaskPaintDevice.get() ||
         device == clipMasks.softIsolatePaintDevice.get())) {
        // The pad is in device pixels while the painter works in logical ones: a pad of 32 at
        // ratio 2 gives a margin of 16.
        margin = canvasTargets.pad / std::max(device->devicePixelRatioF(), 1.0);
        painter.translate(margin, margin);
    }
    const auto cameraFraming = [&] {
        if (view.cameraZoom == 1.0 && std::abs(view.cameraOffset.x()) <= 1e-12 &&
            std::abs(view.cameraOffset.y()) <= 1e-12 && view.cameraRotation == 0.0)
            return;
        // A point is first moved by the camera offset, then zoomed, then turned, so the offset is
        // measured in unzoomed scene units.
        painter.rotate(-view.cameraRotation);
        painter.scale(view.cameraZoom, view.cameraZoom);
        painter.translate(-view.cameraOffset);
    };
    // The view-only case stops at pan, rotation and zoom, with neither camera framing nor clip
    // placements.
    if (viewOnly) {
        painter.translate(view.viewCenter - view.targetOrigin);
        if (!view.playingSnapshot && !view.cameraPreviewShown && !view.previewFrameShown &&
            !view.exportRendering && !view.figureImageRendering && view.viewRotation != 0.0)
            painter.rotate(view.viewRotation);
        painter.scale(view.effectiveZoom, view.effectiveZoom);
    } else if (view.figureImageRendering) {
        // The middle of the picture in logical pixels; a padded target's
        // picture lies inside its margin.
        const double ratio = device ? std::max(device->devicePixelRatioF(), 1.0) : 1.0;
        // A device 1000 pixels wide at ratio 2 with a margin of 10 gives 500 - 20 = 480. The
        // halving below is an integer division, so an odd 481 centres on 240.
        const int w = device ? int(std::lround(device->width() / ratio - 2 * margin)) : 0;
        const int h = device ? int(std::lround(device->height() / ratio - 2 * margin)) : 0;
        painter.translate(w / 2 - view.targetOrigin.x(), h / 2 - view.targetOrigin.y());
        if (view.previewScale != 1.0)
            painter.scale(view.previewScale, view.previewScale);
        applyGroupPlacements(painter);
    } else if (view.exportRendering) {
        // Centres on the output size rather than the device size, and in floating point, so an odd
        // size keeps its half pixel.
        painter.translate(view.outputWidth() * 0.5 - view.targetOrigin.x(),
                          view.outputHeight() * 0.5 - view.targetOrigin.y());
        if (view.exportScale != 1.0)
            painter.scale(view.exportScale, view.exportScale);
        cameraFraming();
        applyGroupPlacements(painter);
    } else {
        painter.translate(view.viewCenter - view.targetOrigin);
        if (const double rotation = view.effectiveViewRotation(); rotation != 0.0)
            painter.rotate(rotation);
        painter.scale(view.effectiveZoom, view.effectiveZoom);
        if (view.cameraFramingInForce())
            cameraFraming();
        applyGroupPlacements(painter);
    }
    if (!view.exportRendering && !view.figureImageRendering && FrameView::flipped())
        painter.scale(-1, 1);
}

// Adds the placements of the enclosing clips to the painter, unless drawing is outside a clip or a
// clip warp is active.
void CanvasRenderer::applyGroupPlacements(QPainter& painter) const {
    const ClipDrawContext& clip = groupPasses.clipContext;
    if (!clip.insideClip || clip.clipWarpActive)
        return;
    const auto apply = [&painter](const std::array<double, 7>& numbers) {
        painter.setTransform(placementTransform(placementFromNumbers(numbers)), true);
    };
    // Each placement is combined in front of the current transform. The clip's own comes last, so
    // a point passes through it first and then through the parents from the end of the list to its
    // start.
    for (const auto& placement : clip.parentClipTransforms)
        apply(placement);
    apply(clip.clipTransform);
}

double CanvasRenderer::clipContextScale() const {
    const ClipDrawContext& clip = groupPasses.clipContext;
    if (!clip.insideClip)
        return 1.0;
    const auto scaleOf = [](const std::array<double, 7>& p) {
        return std::max(std::abs(p[2]), std::abs(p[3] * p[4]));
    };
    // Multiplies the larger axis scale of each level: a clip with scales 2 and 3 inside a parent
    // whose larger scale is 0.5 gives 1.5. A product that is practically zero is reported as 1, so
    // callers never receive a zero scale.
    double product = scaleOf(clip.clipTransform);
    for (const auto& placement : clip.parentClipTransforms)
        product *= scaleOf(placement);
    return product > 1e-9 ? product : 1.0;
}

bool CanvasRenderer::highQualityEnabled() const {
    return hub && hub->display().highQuality;
}

double CanvasRenderer::renderDevicePixelRatio() const {
    return highQualityEnabled() ? surface.devicePixelRatio() : 1.0;
}

EffectView CanvasRenderer::effectView() const {
    EffectView effects;
    // Copies the whole FrameView part in one assignment, so new fields of that base reach the
    // effects without a change here.
    static_cast<FrameView&>(effects) = view;
    effects.exporting = exporting;
    effects.renderRatio = renderDevicePixelRatio();
    effects.clipScale = clipContextScale();
    effects.frame = view.drawnFrame + view.drawnFrameOffset;
    // A hub with a rate of 0 yields 1, and without a hub the rate is 12, so the value is never
    // zero.
    effects.fps = hub ? std::max(hub->fps, 1) : 12;
    effects.pad = canvasTargets.pad;
    return effects;
}
