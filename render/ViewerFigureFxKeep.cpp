// Figure effect results kept across paints: a figure whose key is unchanged
// is composited from its kept result instead of being drawn and run through
// its effects again.
#include "canvas/Viewer.h"

#include "color/LinkedColorScene.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "render/EffectWindow.h"
#include "render/FigureEffectBounds.h"
#include "strokes/FillMesh.h"

#include <QPainter>

namespace {

void addColour(std::uint64_t& h, const QColor& colour) {
    HashCombine::add(h, std::uint64_t(colour.isValid() ? colour.rgba64() : 0));
}

void addPaint(std::uint64_t& h, const GradientData& paint) {
    HashCombine::add(h, int(paint.stops.size()));
    for (const GradientStop& stop : paint.stops) {
        HashCombine::add(h, stop.position);
        addColour(h, stop.color);
    }
    HashCombine::add(h, paint.type);
    HashCombine::add(h, paint.angle);
    HashCombine::add(h, paint.direction);
}

void addTransform(std::uint64_t& h, const QTransform& t) {
    for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(),
                     t.m33()})
        HashCombine::add(h, v);
}

// Effects whose passes read the time.
bool timeVarying(const FigureFx& fx) {
    return fx.kind == FigureFx::Energy || fx.kind == FigureFx::TurbulentDisplace ||
           fx.kind == FigureFx::Wave;
}

// Figures whose drawing reads the frame: boiling lines, brushed limbs, image
// and clip segments that step through their pictures.
bool drawingReadsFrame(const Figure& figure) {
    return figure.wobble || figure.brush.brushIndex != 0 ||
           std::any_of(figure.segments.begin(), figure.segments.end(), [](const Segment& s) {
               return s.imageGroupId != -1 || s.segGroupId != -1;
           });
}

} // namespace

std::optional<FigureFxResultKey> Viewer::figureFxResultKey(QPainter& painter, Figure& figure) {
    // Only the canvas's own figure passes: exports, clips, thumbnails and
    // offscreen renders draw through other targets and transforms.
    if (exporting || exportRendering || insideClip || !nestedClipIds.empty() || thumbnailMode ||
        figureImageRendering || offscreenRendering || centredOffscreenRender ||
        drawingCharacterParts || onionTargetFbo || &painter == groupPainter.get() || !director ||
        !mainFbo)
        return std::nullopt;
    FigureFxResultKey key;
    key.content = figureCacheKey(figure, QRect(), false, false, 1.0);
    key.stack = figure.fxStack;

    std::uint64_t h = HashCombine::kSeed;
    painter.save();
    applyViewTransform(painter, false);
    addTransform(h, painter.transform());
    painter.restore();
    QSize composite;
    compositeTargetFor(painter, composite);
    for (const QSize& size : {composite, mainFbo->size(),
                              mainResolveFbo ? mainResolveFbo->size() : QSize()}) {
        HashCombine::add(h, size.width());
        HashCombine::add(h, size.height());
    }
    HashCombine::add(h, layerFxTargetFbo != nullptr);
    HashCombine::add(h, pad);
    HashCombine::add(h, renderDevicePixelRatio());
    HashCombine::add(h, devicePixelRatioF());
    HashCombine::add(h, clipContextScale());
    HashCombine::add(h, figure.scale);
    HashCombine::add(h, director->display().highQuality);

    bool readsFrame = drawingReadsFrame(figure);
    for (const FigureFx& fx : figure.fxStack) {
        HashCombine::add(h, fx.enabled);
        HashCombine::add(h, fx.active);
        readsFrame = readsFrame || (fx.enabled && fx.active && timeVarying(fx));
        for (int slot : {LinkedColorScene::GlowSlot, LinkedColorScene::OutlineSlot,
                         LinkedColorScene::ShadowSlot, LinkedColorScene::ColorizeSlot,
                         LinkedColorScene::LightSlot, LinkedColorScene::BloomSlot})
            addPaint(h, LinkedColorScene::resolvedFigureFxSlotPaint(fx, slot));
    }
    if (readsFrame) {
        HashCombine::add(h, drawnFrame + drawnFrameOffset);
        HashCombine::add(h, director->fps);
    }

    // What the content string leaves out: exact outlines, drawn strokes and
    // polyfills.
    for (const Segment& segment : figure.segments) {
        HashCombine::add(h, int(segment.type));
        HashCombine::add(h, hashPainterPath(segment.shape.path));
        if (!segment.drawingStrokes.empty())
            HashCombine::add(h, figure.drawingRenderHash(segment.drawingStrokes));
    }
    for (const Polyfill& fill : figure.polyfills) {
        for (int id : fill.segmentIds)
            HashCombine::add(h, id);
        addPaint(h, fill.effectiveGradient());
        addPaint(h, fill.effectiveStrokeGradient());
        HashCombine::add(h, fill.strokeWidth);
        HashCombine::add(h, fill.drawOrder);
        HashCombine::add(h, fill.strokePath);
    }
    key.render = h;
    return key;
}

void Viewer::drawKeptFigureFx(QPainter& painter, QOpenGLFramebufferObject& kept, float opacity,
                              const QRect& reach) {
    QSize size;
    QOpenGLFramebufferObject* target = compositeTargetFor(painter, size);
    const bool framing =
        exportRendering || playingSnapshot || cameraPreviewShown || previewFrameShown;
    const QSize previous = figureContentSize;
    figureContentSize = kept.size();
    // An empty stack: only the composite with the figure's opacity.
    runEffectComposite(painter, target, size, kept.texture(), opacity, {}, 1.0f, framing, nullptr,
                       reach);
    figureContentSize = previous;
}

QRect Viewer::figurePictureBox(QPainter& painter, const Figure& figure, const QRect& reach,
                               QSize picture) {
    QSize size;
    compositeTargetFor(painter, size);
    const QRect box =
        reachBox(reach, painter.device() ? painter.device()->devicePixelRatioF() : 1.0, size);
    // The chain computes a window only on targets of the picture's size.
    const QOpenGLFramebufferObject* chain = effectTarget(ChainA);
    if (box.isNull() || !chain || chain->size() != picture)
        return {};
    const TextureCrop shown = cropWithin(
        textureCropFor(pad, size.width(), size.height(), picture.width(), picture.height()), box,
        size);
    return effectWindowBox(
        effectChainWindow(shown, picture, effectStackReach(figure.fxStack, figureEffectScale(figure))),
        picture);
}
