// Clip segments: a frame of a movie clip drawn on a segment, placed rigidly
// by the clip transform or bent along the segment's spine by a group warp.
// Clips nest; each level saves and restores the clip state it changes.
#include "render/ClipSegments.h"

#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "geometry/ClipPlacement.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "model/FigureClipOrder.h"
#include "model/Group.h"
#include "render/CanvasRenderer.h"
#include "render/ClipRegions.h"
#include "render/FigureEffectBounds.h"
#include "render/FigurePass.h"
#include "render/FrameRenderer.h"
#include "render/FrameSurface.h"
#include "render/FrameView.h"
#include "render/GroupFboDepthGuard.h"
#include "render/LayerFxComposite.h"
#include "render/SegmentHandles.h"
#include "render/WarpedPaths.h"
#include "rig/RigService.h"

#include <QOpenGLWidget>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

QTransform placementTransform(const std::array<double, 7>& numbers) {
    return ::placementTransform(placementFromNumbers(numbers));
}

// What a clip segment shows: the clip frame's merged figures, and where they
// come from for a layer-by-layer draw.
struct ClipContent {
    const Group* clip = nullptr;
    int clipFrame = 0;
    QMap<QString, double> weights;
    // Found in the offscreen renderers' own list: drawn from the merged frame only.
    bool offscreenClip = false;
    Frame frame;
};

// Each figure as a layer draws it: through figure preparation, so that
// translucent figures fade as one picture and figure effects run. A figure
// target already being filled (the outer figure's own pass) cannot take a
// nested pass: there the figures are drawn directly.
void drawFiguresPrepared(CanvasRenderer& renderer, FigurePass& passes, QPainter& painter,
                         std::vector<Figure>& figures, bool tintPass, bool useOffscreenLists) {
    const PainterTargets& targets = renderer.painterTargets();
    const bool nestedTarget = &painter == renderer.canvasTargets.mainPainter.get() ||
                              targets.exportFigureDepth > 0 || targets.exportFxTarget;
    for (Figure& shown : figures) {
        if (nestedTarget)
            passes.drawFigure(painter, shown, tintPass, false, false, useOffscreenLists, -1);
        else
            passes.prepareDrawFigure(painter, shown, tintPass, renderer.frameView().drawnLayer,
                                     true, useOffscreenLists);
    }
}

bool needsCompositing(const LayerFxResolved& state) {
    return state.stackOpacity < 0.999999999 ||
           std::any_of(state.stack.begin(), state.stack.end(),
                       [](const FigureFx& fx) { return fx.enabled && fx.active; });
}

// The clip's content: in one pass from the merged frame, or, when one of its
// layers has an opacity or effects at the clip frame, layer by layer with
// those layers composited alone.
void drawClipLayers(CanvasRenderer& renderer, FigurePass& passes, LayerFxComposite& layerFx,
                    QPainter& painter, ClipContent& content, bool tintPass,
                    bool useOffscreenLists) {
    const Group* clip = content.clip;
    const Hub* hub = renderer.sceneHub();
    if (content.offscreenClip || !hub || !clip || clip->clipLayers.empty()) {
        drawFiguresPrepared(renderer, passes, painter, content.frame.figures, tintPass,
                            useOffscreenLists);
        return;
    }
    std::vector<LayerFxResolved> states;
    bool layered = false;
    for (std::size_t i = 0; i < clip->clipLayers.size(); ++i) {
        states.push_back(hub->layerCommands().getResolvedLayerFxState(clip->clipLayers[i], int(i),
                                                                      content.clipFrame));
        layered = layered || needsCompositing(states.back());
    }
    if (!layered) {
        drawFiguresPrepared(renderer, passes, painter, content.frame.figures, tintPass,
                            useOffscreenLists);
        return;
    }
    for (std::size_t j = 0; j < clip->clipLayers.size(); ++j) {
        const Layer& layer = clip->clipLayers[j];
        if (!layer.visible || layer.frames.empty())
            continue;
        Frame shown = clipLayerFrame(*clip, int(j), content.clipFrame, content.weights);
        const auto drawLayer = [&](QPainter& with) {
            drawFiguresPrepared(renderer, passes, with, shown.figures, tintPass, useOffscreenLists);
        };
        // A layer whose composite cannot run still shows, without its effects.
        if (!needsCompositing(states[j]) ||
            !layerFx.compositeLayerFx(painter, content.clipFrame, int(j), tintPass, drawLayer,
                                      &states[j]))
            drawLayer(painter);
        renderer.applyViewTransform(painter, false);
    }
}

// The clip's figures composited with the clip's alpha as one picture, so
// that its overlapping parts do not show through each other; through the
// group framebuffer where the painter can use it, else through a picture.
void compositeClipContent(const ClipSegments& clips, CanvasRenderer& renderer, FigurePass& passes,
                          LayerFxComposite& layerFx, QPainter& painter, Figure& figure,
                          ClipContent& content, int alpha, bool tintPass, bool useOffscreenLists) {
    const auto drawContent = [&](QPainter& with) {
        drawClipLayers(renderer, passes, layerFx, with, content, tintPass, useOffscreenLists);
    };
    const FrameView& view = renderer.frameView();
    // A mask in force is applied by the composite, so a clipped clip goes
    // through it even when opaque.
    const bool maskedTarget =
        renderer.clipMasks.maskActive && &painter != renderer.canvasTargets.groupPainter.get();
    if (renderer.clipMasks.covPass || tintPass ||
        (alpha >= 255 && !maskedTarget)) {
        drawContent(painter);
        renderer.applyViewTransform(painter, false);
        painter.setRenderHint(QPainter::Antialiasing);
        return;
    }
    // The figure's effects run here only when no figure, layer or onion
    // target is taking the figure through its own pass.
    PainterTargets& targets = renderer.painterTargets();
    const bool otherTarget = targets.figureFxDepth > 0 || targets.exportFigureDepth > 0 ||
                             targets.layerFxTargetFbo || targets.onionTargetSet();
    const Hub* hub = renderer.sceneHub();
    const bool effectsShown =
        hub && (view.exportRendering ? hub->display().highQuality
                                     : hub->display().showSceneFx &&
                                           (view.previewFrameShown || view.fxPreviewShown));
    const bool effects =
        effectsShown && figureHasActiveEffect(figure) && !maskedTarget && !otherTarget;
    // Drawn into a picture of its own, the content is masked by the composite only.
    const auto drawUnmasked = [&](QPainter& with) {
        const bool savedMask = renderer.clipMasks.maskActive;
        renderer.clipMasks.maskActive = false;
        drawContent(with);
        renderer.clipMasks.maskActive = savedMask;
    };

    if (view.exportRendering) {
        QPaintDevice* device = painter.device();
        const bool sceneOrLayerPainter =
            device && (device == targets.exportScenePaintDevice || device == targets.layerFxDevice);
        if (renderer.exporting && targets.exportFigureDepth == 0 && !targets.exportFxTarget &&
            sceneOrLayerPainter &&
            passes.runFigureGLPass(painter, figure, alpha, effects, drawUnmasked)) {
            renderer.applyViewTransform(painter, false);
            return;
        }
        if (renderer.exporting && alpha >= 255) {
            // Inside a figure's own export target an opaque clip draws in place.
            drawContent(painter);
            renderer.applyViewTransform(painter, false);
            return;
        }
        // Inside a figure's export target the picture matches that padded
        // target, whose composite then fades the figure as a whole.
        const bool figureTarget = renderer.exporting && device;
        const QSize size = figureTarget ? QSize(device->width(), device->height())
                                        : QSize(view.outputWidth(), view.outputHeight());
        QImage picture(std::max(1, size.width()), std::max(1, size.height()),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The picture is painted by the raster engine, not the target's GL.
            const bool savedOffscreen = targets.offscreenRendering;
            const bool savedExporting = renderer.exporting;
            targets.offscreenRendering = false;
            renderer.exporting = false;
            QPainter picturePainter(&picture);
            GroupFboDepthGuard padded(targets.figureFxDepth, targets.figureFxDevice, &picture,
                                      figureTarget && device == targets.figureFxDevice &&
                                          targets.figureFxDepth > 0);
            picturePainter.setRenderHint(QPainter::Antialiasing);
            drawContent(picturePainter);
            picturePainter.end();
            padded.release();
            renderer.exporting = savedExporting;
            targets.offscreenRendering = savedOffscreen;
        }
        renderer.endNativePaintingIfActive(painter);
        painter.save();
        painter.resetTransform();
        painter.setOpacity(alpha / 255.0);
        painter.drawImage(QPointF(0, 0), picture);
        painter.restore();
        return;
    }

    if (targets.canUseGL(painter) &&
        renderer.groupPasses.drawThroughGroupFbo(painter, float(alpha / 255.0),
                                                 effects ? &figure : nullptr, drawUnmasked))
        return;
    const QSize viewSize = renderer.glSurface().window().size();
    QPixmap picture = clips.makeRenderPixmap(viewSize);
    picture.fill(Qt::transparent);
    {
        QPainter picturePainter(&picture);
        picturePainter.setCompositionMode(QPainter::CompositionMode_Source);
        picturePainter.fillRect(QRectF(QPointF(0, 0), QSizeF(viewSize)), Qt::transparent);
        picturePainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        picturePainter.setRenderHint(QPainter::Antialiasing);
        drawContent(picturePainter);
    }
    renderer.endNativePaintingIfActive(painter);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(alpha / 255.0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QPointF(0, 0), picture);
    painter.restore();
}

} // namespace

ClipSegments::ClipSegments(CanvasRenderer& renderer, FrameRenderer& frameRenderer)
    : renderer(renderer)
    , frameRenderer(frameRenderer) {}

QPixmap ClipSegments::makeRenderPixmap(QSize size) const {
    const double ratio = renderer.renderDevicePixelRatio();
    QPixmap pixmap(std::max(1, int(std::lround(size.width() * ratio))),
                   std::max(1, int(std::lround(size.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

std::array<double, 7> ClipSegments::clipPlacementOf(const Figure& figure, const Segment& segment,
                                                    const Group& clip) const {
    const Hub* hub = renderer.sceneHub();
    const auto place = [&](const Segment& placed) {
        return placeClipOnSegment(
            placed, clip, frameRenderer.groupWarpScale() * figure.scale,
            clipAcrossFactor(placed));
    };
    ClipPlacement placement;
    if (hub && hub->rig().isRigEditTarget(figure.id, segment.id)) {
        // The clip being rigged lies where the rig was set up, unstretched.
        Segment rigged = segment;
        rigged.thickness = 1.0;
        if (const RigAnchor& anchor = hub->rig().anchor; anchor.valid) {
            rigged.shape.edit().start = anchor.start;
            rigged.shape.edit().end = anchor.end;
        }
        placement = place(rigged);
    } else {
        placement = place(segment);
    }
    // A clip without size shows nothing.
    return placement.valid ? placementNumbers(placement)
                           : std::array<double, 7>{0, 0, 0, 0, 1, 0, 0};
}

int ClipSegments::clipFrameShown(const Figure& figure, const Segment& segment, const Group& clip,
                                 int& keyOffset) const {
    const Hub* hub = renderer.sceneHub();
    const FrameView& frameView = renderer.frameView();
    const ClipDrawContext& clipDrawing = renderer.groupPasses.clipContext;
    const int count = clip.frameCount();
    int frame = -1;
    if (!clipDrawing.insideClip || !clipDrawing.clip) {
        int key = 0;
        int offset = 0;
        bool extra = false;
        if (!hub->frames().findKeyForFrameLive(frameView.drawnLayer,
                                               frameView.drawnFrame + frameView.drawnFrameOffset,
                                               key, offset, extra))
            return -1;
        frame = getGroupFrameIndex(*hub, key, offset, frameView.drawnLayer, figure.id, segment.id);
        if (frame < 0)
            return -1;
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : std::max(offset, 0);
    } else {
        frame =
            segment.segGroupFrame >= 0
                ? segment.segGroupFrame
                : clipDrawing.clip->nestedClipFrame(clipDrawing.clipFrame, figure.id, segment.id,
                                                    count, clipDrawing.clipKeyOffset);
        keyOffset = segment.segGroupFrame < 0 && count > 1 ? 0 : clipDrawing.clipKeyOffset;
    }
    return frame >= 0 && frame < count ? frame : 0;
}

void ClipSegments::placeLookPad(const Figure& figure, const Segment& segment, QPointF point) {
    const Hub* hub = renderer.sceneHub();
    const FrameView& frameView = renderer.frameView();
    // The pad has the shape of the room the clip's look targets have, and
    // its rim stands for the largest offset there.
    const QSizeF range =
        hub ? hub->clips().composition().getGroupLookRange(segment.segGroupId) : QSizeF(120, 120);
    const double w = range.width();
    const double h = range.height();
    const double z =
        std::max(frameView.zoom * (frameView.cameraPreviewShown || frameView.previewFrameShown
                                       ? frameView.cameraZoom
                                       : 1.0),
                 1e-6);
    const double longExtent = std::max(28.0 / z, 8.0);
    const double least = 6.0 / z;
    const double ratio = w / h;
    LookPad& pad = frameRenderer.handleLists.lookPad;
    pad.radiusX = ratio >= 1 ? longExtent : std::max(longExtent * ratio, least);
    pad.radiusY = ratio >= 1 ? std::max(longExtent / ratio, least) : longExtent;
    pad.centre = QPointF(point.x() + 2.2 * std::max(pad.radiusX, pad.radiusY), point.y());
    pad.rangeX = range.width();
    pad.rangeY = range.height();
    pad.figureId = figure.id;
    pad.segmentId = segment.id;
    pad.shown = true;
}

void ClipSegments::drawClipSegment(QPainter& painter, Figure& figure, Segment& segment,
                                   bool tintPass, bool collect, bool useOffscreenLists,
                                   bool singleSegment) {
    drawClipContent(painter, figure, segment, tintPass, collect, useOffscreenLists, singleSegment);
    renderer.applyViewTransform(painter, false);
}

void ClipSegments::drawClipContent(QPainter& painter, Figure& figure, Segment& segment,
                                   bool tintPass, bool collect, bool useOffscreenLists,
                                   bool singleSegment) {
    Hub* hub = renderer.sceneHub();
    const FrameView& frameView = renderer.frameView();
    ClipDrawContext& clipDrawing = renderer.groupPasses.clipContext;
    const Group* clip = nullptr;
    if (useOffscreenLists) {
        if (frameRenderer.offscreenClips)
            for (const Group& candidate : *frameRenderer.offscreenClips)
                if (candidate.id == segment.segGroupId)
                    clip = &candidate;
    } else if (const int index = hub->clips().getGroupIndex(segment.segGroupId); index >= 0) {
        clip = &hub->groups[std::size_t(index)];
    }
    if (collect) {
        const SegmentShape shape = renderer.groupWarp.active
                                       ? mapGroupWarpSegmentShape(renderer.groupWarp, segment.shape,
                                                                  frameRenderer.coarseWarpSteps())
                                       : segment.shape;
        const bool own = clip && !useOffscreenLists;
        if (frameRenderer.collectSegmentHandles(figure, segment, shape, SegmentHandleKind::Clip,
                                                handlesShownFor(*hub),
                                                own ? clip->frameCount() : 0) &&
            own && !clipDrawing.clip && !clip->lookTargets.empty())
            placeLookPad(figure, segment, shape.end);
    }
    // A window-only region clips but shows nothing of its own.
    if (frameRenderer.handlesOnlyFigure || !clip || isMaskOnlyRegion(renderer, segment) ||
        Utilities::instance().isRubberFollower(figure, segment))
        return;
    // A clip that shows itself (possible in a file) draws nothing there.
    if (!clip->hasFrames() ||
        std::find(clipDrawing.nestedClipIds.begin(), clipDrawing.nestedClipIds.end(), clip->id) !=
            clipDrawing.nestedClipIds.end())
        return;
    int keyOffset = 0;
    const int clipFrame = useOffscreenLists && !clipDrawing.insideClip
                              ? std::clamp(segment.segGroupFrame, 0, clip->frameCount() - 1)
                              : clipFrameShown(figure, segment, *clip, keyOffset);
    if (clipFrame < 0)
        return;
    // Morph weights: the segment's own inside a clip, keyed on the layer at the top level.
    ClipContent content;
    content.clip = clip;
    content.clipFrame = clipFrame;
    content.offscreenClip = useOffscreenLists;
    if (useOffscreenLists) {
        content.frame = clipContentFrame(*clip, clipFrame, segment.morphWeights);
    } else if (clipDrawing.insideClip) {
        content.weights = segment.morphWeights;
        content.frame =
            hub->clips().composition().getGroupFrameAt(clip->id, clipFrame, content.weights);
    } else {
        // On the scene the key decides blends between clip frames and the
        // look offset as well.
        content.weights =
            hub->clipChanges().getMorphWeightsAt(frameView.drawnFrame + frameView.drawnFrameOffset,
                                                 frameView.drawnLayer, figure.id, segment.id);
        int key = -1;
        int offset = 0;
        bool extra = false;
        if (!hub->frames().findKeyForFrameLive(frameView.drawnLayer,
                                               frameView.drawnFrame + frameView.drawnFrameOffset,
                                               key, offset, extra))
            key = -1;
        int shownFrame = clipFrame;
        hub->clips().composition().resolveGroupFrame(frameView.drawnLayer, key, offset, figure.id,
                                                     segment.id, clip->id, content.frame,
                                                     shownFrame, -1);
        content.clipFrame = shownFrame;
    }
    if (content.frame.figures.empty())
        return;

    // Save the clip state; everything below is restored on the way out.
    const bool savedInside = clipDrawing.insideClip;
    const int savedFrame = clipDrawing.clipFrame;
    const int savedKeyOffset = clipDrawing.clipKeyOffset;
    const Group* savedClip = clipDrawing.clip;
    const bool savedWarpActive = clipDrawing.clipWarpActive;
    const GroupWarpData savedWarp = renderer.groupWarp;
    const std::array<double, 7> savedTransform = clipDrawing.clipTransform;
    const int savedSingleSegment = renderer.groupPasses.lateSegmentId;
    const bool savedRegionGroup = renderer.groupPasses.clipRegionGroupPass;
    const bool savedRegionGroupFillOnly = renderer.groupPasses.clipRegionGroupFillOnly;
    const std::int64_t savedRegionGroupKey = renderer.groupPasses.clipRegionGroupKey;
    const double savedRegionGroupAlpha = renderer.groupPasses.clipRegionGroupAlpha;
    // Keyed before this clip joins the chain, as the late pass that flushes it sees it.
    const std::int64_t instanceKey =
        GroupPasses::clipInstanceKey(clipDrawing.nestedClipIds, figure.id, segment.id);
    const bool pushed = clipDrawing.insideClip && !clipDrawing.clipWarpActive;
    if (pushed)
        clipDrawing.parentClipTransforms.push_back(clipDrawing.clipTransform);
    clipDrawing.nestedClipIds.push_back(clip->id);
    const auto restore = qScopeGuard([&] {
        clipDrawing.nestedClipIds.pop_back();
        if (pushed)
            clipDrawing.parentClipTransforms.pop_back();
        clipDrawing.insideClip = savedInside;
        clipDrawing.clipFrame = savedFrame;
        clipDrawing.clipKeyOffset = savedKeyOffset;
        clipDrawing.clip = savedClip;
        clipDrawing.clipWarpActive = savedWarpActive;
        renderer.groupWarp = savedWarp;
        clipDrawing.clipTransform = savedTransform;
        renderer.groupPasses.lateSegmentId = savedSingleSegment;
        renderer.groupPasses.clipRegionGroupPass = savedRegionGroup;
        renderer.groupPasses.clipRegionGroupFillOnly = savedRegionGroupFillOnly;
        renderer.groupPasses.clipRegionGroupKey = savedRegionGroupKey;
        renderer.groupPasses.clipRegionGroupAlpha = savedRegionGroupAlpha;
    });

    const bool outerWarp = savedInside && savedWarpActive && savedWarp.active;
    // A clip follows its skin bones through the mesh of what it shows, else
    // bends along its segment's spine.
    const bool warped =
        frameRenderer.setupSkinWarp(figure, segment, *clip, &content.frame.figures) ||
        frameRenderer.setupSpineWarp(figure, segment, *clip);
    if (warped) {
        clipDrawing.clipWarpActive = true;
        if (outerWarp) {
            renderer.groupWarp.parent = std::make_shared<const GroupWarpData>(savedWarp);
        } else if (!clipDrawing.parentClipTransforms.empty()) {
            auto placements = std::make_shared<GroupWarpData>();
            placements->active = true;
            placements->hasPreTransform = true;
            placements->transformOnly = true;
            // The innermost placement applies first.
            for (auto it = clipDrawing.parentClipTransforms.rbegin();
                 it != clipDrawing.parentClipTransforms.rend(); ++it)
                placements->preTransform *= placementTransform(*it);
            renderer.groupWarp.parent = std::move(placements);
        }
        if (renderer.groupWarp.parent || renderer.groupWarp.skinned)
            renderer.groupWarp.serial = nextGroupWarpSerial();
    } else {
        renderer.groupWarp = savedWarp;
        clipDrawing.clipTransform = clipPlacementOf(figure, segment, *clip);
        clipDrawing.clipWarpActive = false;
        if (outerWarp) {
            // Carried by the outer warp: the placement joins its pre-transform.
            const QTransform placement = placementTransform(clipDrawing.clipTransform);
            renderer.groupWarp.preTransform = renderer.groupWarp.hasPreTransform
                                                  ? placement * renderer.groupWarp.preTransform
                                                  : placement;
            renderer.groupWarp.hasPreTransform = true;
            if (renderer.groupWarp.skinned || renderer.groupWarp.parent)
                renderer.groupWarp.serial = nextGroupWarpSerial();
            clipDrawing.clipWarpActive = true;
        }
    }
    clipDrawing.insideClip = true;
    clipDrawing.clipFrame = clipFrame;
    clipDrawing.clipKeyOffset = keyOffset;
    clipDrawing.clip = clip;
    // The outer figure's single pass names an outer segment, not one of the content's.
    renderer.groupPasses.lateSegmentId = -1;

    const int alpha = segment.effectiveColor().alpha() * figure.effectiveColor().alpha() / 255;
    // Content drawn as part of a clip region group leaves its figures' late
    // passes for the group's composite; otherwise each content figure draws
    // its own draw-over segments with lists of its own.
    const int index = figure.segmentIndex(segment.id);
    const bool regionGroup = renderer.clipMasks.covPass || singleSegment ||
                             renderer.groupPasses.clipRegionGroupPass ||
                             index < lastSubtreeMemberIndex(figure, segment.id) ||
                             index < lastClippedMemberIndex(figure, segment.id);
    const bool passThrough = renderer.clipMasks.covPass || renderer.clipMasks.fillOnlyHostPass ||
                             renderer.clipMasks.maskFillOnly;
    renderer.groupPasses.clipRegionGroupPass = regionGroup && !passThrough;
    if (renderer.groupPasses.clipRegionGroupPass) {
        renderer.groupPasses.clipRegionGroupKey = instanceKey;
        renderer.groupPasses.clipRegionGroupAlpha = alpha;
        renderer.groupPasses.clipRegionGroupFillOnly = isFillOnlyClipHost(segment);
    }
    if (alpha > 0)
        compositeClipContent(*this, renderer, frameRenderer.figurePass, frameRenderer.layerFx,
                             painter, figure, content, alpha, tintPass, useOffscreenLists);
}
