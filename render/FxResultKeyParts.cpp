#include "render/FxResultKeyParts.h"

#include "color/LinkedColorScene.h"
#include "geometry/GeometryRenderKey.h"
#include "model/Figure.h"
#include "model/HashCombine.h"
#include "strokes/FillMesh.h"

#include <algorithm>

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
    return figure.wobble || figure.brush->brushIndex != 0 ||
           std::any_of(figure.segments.begin(), figure.segments.end(),
                       [](const Segment& s) { return s.imageGroupId != -1 || s.segGroupId != -1; });
}

} // namespace

namespace FxResultKeyParts {

void addView(std::uint64_t& h, const View& view) {
    addTransform(h, view.transform);
    addSize(h, view.composite);
    addSize(h, view.main);
    addSize(h, view.mainResolved);
    HashCombine::add(h, view.layerFxTarget);
    HashCombine::add(h, view.onionTarget);
    HashCombine::add(h, view.pad);
    HashCombine::add(h, view.renderRatio);
    HashCombine::add(h, view.deviceRatio);
    HashCombine::add(h, view.clipScale);
    HashCombine::add(h, view.highQuality);
    HashCombine::add(h, view.zoom);
    HashCombine::add(h, view.cameraZoom);
    HashCombine::add(h, view.cameraRotation);
    HashCombine::add(h, view.viewRotation);
    HashCombine::add(h, view.cameraFraming);
    HashCombine::add(h, view.playingSnapshot);
}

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

bool addFigure(std::uint64_t& h, QString& content, const QString& figureKey, Figure& figure) {
    content += figureKey;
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

void addEditState(std::uint64_t& h, const EditState& edit) {
    HashCombine::add(h, edit.tool);
    HashCombine::add(h, edit.translucentFigures);
    HashCombine::add(h, edit.selectedSegment);
    HashCombine::add(h, int(edit.selectedFigureIds.size()));
    for (int id : edit.selectedFigureIds)
        HashCombine::add(h, id);
    HashCombine::add(h, int(edit.fillPoints.size()));
    for (int id : edit.fillPoints)
        HashCombine::add(h, id);
}

void addTime(std::uint64_t& h, int frame, int fps) {
    HashCombine::add(h, frame);
    HashCombine::add(h, fps);
}

} // namespace FxResultKeyParts
