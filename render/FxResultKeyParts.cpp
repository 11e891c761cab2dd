/*
 * Builds the key under which a layer's effect result is kept, and the pieces it is made of.
 * layerFxResultKey first rules out drawings that keep no result, then fetches the layer's figures
 * and runs one hash through the view, the effects, the editing state and the figures. The add
 * functions change that hash in place, so their order is part of the key. Those that meet effects
 * or figures also report whether something reads the time, and the frame is added only then.
 */
#include "render/FxResultKeyParts.h"

#include "canvas/Viewer.h"
#include "color/LinkedColorScene.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "geometry/GeometryRenderKey.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "strokes/FillMesh.h"

#include <QPainter>

#include <algorithm>

namespace {

// An invalid colour adds 0, the same value as fully transparent black.
void addColour(std::uint64_t& h, const QColor& colour) {
    HashCombine::add(h, std::uint64_t(colour.isValid() ? colour.rgba64() : 0));
}

// The stop count goes in ahead of the stops, so paints with different numbers of stops don't line
// up field for field.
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
    for (double v :
         {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
        HashCombine::add(h, v);
}

void addSize(std::uint64_t& h, const QSize& size) {
    HashCombine::add(h, size.width());
    HashCombine::add(h, size.height());
}

// Effects whose passes read the time.
bool timeVarying(const FigureFx& fx) {
    return fx.kind == FigureFx::Energy || fx.kind == FigureFx::TurbulentDisplace ||
           fx.kind == FigureFx::Wave;
}

// Figures whose drawing reads the frame: boiling lines, brushed limbs, image
// and clip segments that step through their pictures.
bool drawingReadsFrame(const Figure& figure) {
    // The figure's brush is read without a test, so it must be set. For segments, -1 means no
    // image group or clip.
    return figure.wobble || figure.brush->brushIndex != 0 ||
           std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return s.imageGroupId != -1 || s.segGroupId != -1; });
}

} // namespace

namespace FxResultKeyParts {

// Ask this before building a key: it establishes that the hub and mainFbo exist, and addView reads
// both without testing them.
bool canvasKeepsResults(Viewer& v, QPainter& painter) {
    // The canvas's other layers are drawn into an onion target too: they keep
    // results, the onion skins (drawn without effects) never reach here.
    return !(v.exporting || v.exportRendering || v.insideClip || !v.nestedClipIds.empty() ||
             v.thumbnailMode || v.figureImageRendering || v.offscreenRendering ||
             v.centredOffscreenRender || v.drawingCharacterParts ||
             &painter == v.renderer.canvasTargets.groupPainter.get() || !v.hub ||
             !v.renderer.canvasTargets.mainFbo);
}

// The view transform is applied to the painter only to read the combined matrix; save and restore
// hand the painter back as it came.
void addView(std::uint64_t& h, Viewer& v, QPainter& painter) {
    painter.save();
    v.applyViewTransform(painter, false);
    addTransform(h, painter.transform());
    painter.restore();
    QSize composite;
    v.compositeTargetFor(painter, composite);
    addSize(h, composite);
    addSize(h, v.renderer.canvasTargets.mainFbo->size());
    // Without a resolve target the default QSize, -1 by -1, goes in, which no real target can
    // have, so gaining or losing one changes the key.
    addSize(h, v.renderer.canvasTargets.mainResolveFbo
                   ? v.renderer.canvasTargets.mainResolveFbo->size()
                   : QSize());
    HashCombine::add(h, v.layerFxTargetFbo != nullptr);
    HashCombine::add(h, v.onionTargetSet());
    HashCombine::add(h, v.renderer.canvasTargets.pad);
    HashCombine::add(h, v.renderDevicePixelRatio());
    HashCombine::add(h, v.devicePixelRatioF());
    HashCombine::add(h, v.clipContextScale());
    HashCombine::add(h, v.hub->display().highQuality);
    // What the passes' scale and angle read besides the transform.
    HashCombine::add(h, v.zoom);
    HashCombine::add(h, v.cameraZoom);
    HashCombine::add(h, v.cameraRotation);
    HashCombine::add(h, v.viewRotation);
    HashCombine::add(h, v.cameraFramingInForce());
    HashCombine::add(h, v.playingSnapshot);
}

// Switched-off effects are hashed too, but only an enabled and active one can make the result read
// the time: a stack holding just a disabled Wave returns false. The hash takes the switches and
// slot paints; the layer key carries the effects themselves in its stack.
bool addStack(std::uint64_t& h, const std::vector<FigureFx>& stack) {
    bool readsTime = false;
    HashCombine::add(h, int(stack.size()));
    for (const FigureFx& fx : stack) {
        HashCombine::add(h, fx.enabled);
        HashCombine::add(h, fx.active);
        readsTime = readsTime || (fx.enabled && fx.active && timeVarying(fx));
        for (int slot : {LinkedColorScene::GlowSlot, LinkedColorScene::OutlineSlot,
                         LinkedColorScene::ShadowSlot, LinkedColorScene::ColorizeSlot,
                         LinkedColorScene::LightSlot, LinkedColorScene::BloomSlot})
            addPaint(h, LinkedColorScene::resolvedFigureFxSlotPaint(fx, slot));
    }
    return readsTime;
}

// Feeds two outputs: the canvas's own figure key is appended to the content string, and what that
// string leaves out goes into the hash. The caller must pass a true return on to addTime.
bool addFigure(std::uint64_t& h, QString& content, Viewer& v, Figure& figure, bool withEditState) {
    content += v.figureCacheKey(figure, QRect(), false, false, 1.0, withEditState);
    HashCombine::add(h, figure.scale);
    const bool readsTime = addStack(h, figure.fxStack);
    // What the content string leaves out: exact outlines, drawn strokes and
    // polyfills.
    for (const Segment& segment : figure.segments) {
        HashCombine::add(h, int(segment.type));
        HashCombine::add(h, hashPainterPath(segment.shape->path));
        if (!segment.drawingStrokes.empty())
            HashCombine::add(h, drawingRenderHash(figure, segment.drawingStrokes));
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
    return readsTime || drawingReadsFrame(figure);
}

// Other layers add nothing, so a change of tool or selection leaves their kept results valid.
void addEditState(std::uint64_t& h, Viewer& v, int layerIndex) {
    Hub& d = *v.hub;
    if (layerIndex != d.currentLayer)
        return;
    HashCombine::add(h, d.tools().activeTool);
    HashCombine::add(h, v.translucentFigures);
    HashCombine::add(h, d.selection().selectedSegment);
    HashCombine::add(h, int(d.selection().selectedFigureIds.size()));
    for (int id : d.selection().selectedFigureIds)
        HashCombine::add(h, id);
    HashCombine::add(h, int(d.canvasInput().polyfills().fillPoints.size()));
    for (int id : d.canvasInput().polyfills().fillPoints)
        HashCombine::add(h, id);
}

void addTime(std::uint64_t& h, const Viewer& v) {
    // Only the sum counts: frame 10 at offset 5 and frame 15 at offset 0 give the same key.
    HashCombine::add(h, v.drawnFrame + v.drawnFrameOffset);
    HashCombine::add(h, v.hub->fps);
}

} // namespace FxResultKeyParts

// Gives no key when the result must not be kept, and then leaves `figures` untouched. Otherwise
// `figures` is replaced by the layer's figures at the frame, so the caller has the same set the
// key describes.
std::optional<FigureFxResultKey> layerFxResultKey(Viewer& v, QPainter& painter, int frame,
                                                  int layerIndex, const LayerFxResolved& state,
                                                  std::vector<Figure>& figures) {
    using namespace FxResultKeyParts;
    // canvasKeepsResults stands first because the code after it relies on the hub it has checked.
    if (!canvasKeepsResults(v, painter) || !v.renderer.canvasTargets.layerCompositeFbo ||
        v.showsLiveImageOnLayer(layerIndex, false))
        return std::nullopt;
    Hub& d = *v.hub;
    // The line and circle tools draw their preview of the selection into the
    // current layer.
    const int tool = d.tools().activeTool;
    if (layerIndex == d.currentLayer && (tool == ToolId::Line || tool == ToolId::Circle) &&
        !d.selection().selectedFigureIds.empty())
        return std::nullopt;

    // The figures as the layer's own drawing fetches them.
    figures = v.drawnFramePlaying ? d.frames().getFrameAt(frame, layerIndex, false).figures
                                  : d.frames().getFiguresAt(frame, layerIndex);
    FigureFxResultKey key;
    key.stack = state.stack;
    std::uint64_t h = HashCombine::kSeed;
    addView(h, v, painter);
    addSize(h, v.renderer.canvasTargets.layerCompositeFbo->size());
    bool readsTime = addStack(h, state.stack);
    HashCombine::add(h, v.hiddenFigureId);
    addEditState(h, v, layerIndex);
    HashCombine::add(h, int(figures.size()));
    for (Figure& figure : figures) {
        HashCombine::add(h, figure.id);
        // The separator keeps neighbouring figure keys apart; without it "ab" and "c" would read
        // the same as "a" and "bc".
        key.content += QChar(0x1f);
        // addFigure must stay on the left of the ||. The other way round, the first figure that
        // reads the time would short-circuit the rest, and their content would be missing from the
        // key.
        readsTime = addFigure(h, key.content, v, figure) || readsTime;
        // The figures' effects follow the layer's own in one list, in figure order, so a changed
        // setting in either makes a different key.
        key.stack.insert(key.stack.end(), figure.fxStack.begin(), figure.fxStack.end());
    }
    // When nothing reads the time the frame number stays out, so a still layer can reuse its
    // result from frame to frame.
    if (readsTime)
        addTime(h, v);
    key.render = h;
    return key;
}
