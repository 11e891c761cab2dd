/*
 * Builds the key under which a layer's effect result is kept, from what the canvas draws it with.
 * layerFxResultKey first refuses the cases that canvasKeepsResults or a live preview rules out,
 * then hashes the view, the layer's effects, the edit state and the figures, and adds the time
 * last, only when one of them reads it. Beside the key it works out the rectangle the result can
 * reach. The hub and the main target are dereferenced unchecked after canvasKeepsResults, so that
 * test has to come first.
 */
#include "canvas/FxResultKeys.h"

#include "canvas/Viewer.h"
#include "canvas/draw/CanvasLayerHooks.h"
#include "core/DisplayService.h"
#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

#include "render/FigureEffectBounds.h"

#include <QPainter>

#include <algorithm>

bool canvasKeepsResults(Viewer& v, QPainter& painter) {
    // The canvas's other layers are drawn into an onion target too: they keep
    // results, the onion skins (drawn without effects) never reach here.
    return !(v.renderer.exporting || v.frameView.exportRendering || v.clipDrawing().insideClip ||
             !v.clipDrawing().nestedClipIds.empty() || v.frameView.thumbnailMode ||
             v.frameView.figureImageRendering || v.renderer.painterTargets().offscreenRendering ||
             v.drawingCharacterParts ||
             &painter == v.renderer.canvasTargets.groupPainter.get() || !v.hub ||
             !v.renderer.canvasTargets.mainFbo);
}

FxResultKeyParts::View fxResultView(Viewer& v, QPainter& painter) {
    FxResultKeyParts::View view;
    // The view transform is applied to the caller's painter only to read the resulting matrix;
    // save and restore keep it from leaking into the drawing that follows.
    painter.save();
    v.renderer.applyViewTransform(painter, false);
    view.transform = painter.transform();
    painter.restore();
    v.renderer.painterTargets().compositeTargetFor(painter, view.composite);
    view.main = v.renderer.canvasTargets.mainFbo->size();
    view.mainResolved = v.renderer.canvasTargets.mainResolveFbo
                            ? v.renderer.canvasTargets.mainResolveFbo->size()
                            : QSize();
    view.layerFxTarget = v.renderer.painterTargets().layerFxTargetFbo != nullptr;
    view.onionTarget = v.renderer.painterTargets().onionTargetSet();
    view.pad = v.renderer.canvasTargets.pad;
    view.renderRatio = v.renderer.renderDevicePixelRatio();
    view.deviceRatio = v.devicePixelRatioF();
    view.clipScale = v.renderer.clipContextScale();
    view.highQuality = v.hub->display().highQuality;
    view.zoom = v.frameView.zoom;
    view.cameraZoom = v.frameView.cameraZoom;
    view.cameraRotation = v.frameView.cameraRotation;
    view.viewRotation = v.frameView.viewRotation;
    view.cameraFraming = v.frameView.cameraFramingInForce();
    view.playingSnapshot = v.frameView.playingSnapshot;
    return view;
}

std::optional<FxResultKeyParts::EditState> fxResultEditState(Viewer& v, int layerIndex) {
    Hub& d = *v.hub;
    // Other layers get no edit state, so a change of tool or selection adds nothing to their keys
    // here.
    if (layerIndex != d.currentLayer)
        return std::nullopt;
    FxResultKeyParts::EditState edit;
    edit.tool = d.tools().activeTool;
    edit.translucentFigures = v.frameRenderer.translucentFigures;
    edit.selectedSegment = d.selection().selectedSegment;
    edit.selectedFigureIds = d.selection().selectedFigureIds;
    edit.fillPoints = d.canvasInput().polyfills().fillPoints;
    return edit;
}

namespace {

// Where a layer's effect result can show, in widget pixels: its figures'
// effect bounds grown by the layer's own effects; none (the whole target)
// where an energy effect's particles may fly past its figures.
QRect layerEffectReach(Viewer& v, QPainter& painter, std::vector<Figure>& figures,
                       const std::vector<FigureFx>& stack) {
    QRect content;
    for (Figure& figure : figures) {
        if (std::any_of(figure.fxStack.begin(), figure.fxStack.end(), [](const FigureFx& fx) {
                return fx.enabled && fx.kind == FigureFx::Energy;
            }))
            return {};
        content |= v.frameRenderer.figurePass.figureEffectBounds(painter, figure, false);
    }
    // An empty rectangle means no limit, so figures without bounds fall back to the whole target,
    // as with an energy effect.
    if (content.isEmpty())
        return {};
    const bool framing = v.frameView.exportRendering || v.frameView.playingSnapshot ||
                         v.frameView.cameraPreviewShown || v.frameView.previewFrameShown;
    const bool plainView = !v.frameView.playingSnapshot && !v.frameView.cameraPreviewShown &&
                           !v.frameView.exportRendering && !v.frameView.previewFrameShown &&
                           !v.frameView.thumbnailMode;
    // At most one of the two rotations counts, because plainView is false whenever framing is
    // true. A camera turned 30 degrees during playback gives 30; a view rotation of 30 on the
    // plain canvas gives -30.
    const double angle =
        (framing ? v.frameView.cameraRotation : 0.0) - (plainView ? v.frameView.viewRotation : 0.0);
    // figureEffectPadding takes its effects from a figure, so the layer's stack is put on an
    // otherwise default one. toAlignedRect then rounds outward, so partly covered edge pixels stay
    // inside.
    Figure layerEffects;
    layerEffects.fxStack = stack;
    return figureEffectPadding(QRectF(content), layerEffects,
                               v.frameView.zoom * (framing ? v.frameView.cameraZoom : 1.0),
                               angle != 0.0, angle)
        .toAlignedRect();
}

} // namespace

std::optional<FigureFxResultKey> layerFxResultKey(Viewer& v, QPainter& painter, int frame,
                                                  int layerIndex, const LayerFxResolved& state,
                                                  QRect& reach) {
    using namespace FxResultKeyParts;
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
    std::vector<Figure> figures = CanvasLayerHooks::shownFigures(v, frame, layerIndex);
    FigureFxResultKey key;
    key.stack = state.stack;
    std::uint64_t h = HashCombine::kSeed;
    addView(h, fxResultView(v, painter));
    HashCombine::add(h, v.renderer.canvasTargets.layerCompositeFbo->width());
    HashCombine::add(h, v.renderer.canvasTargets.layerCompositeFbo->height());
    bool readsTime = addStack(h, state.stack);
    HashCombine::add(h, v.hiddenFigureId);
    if (const std::optional<EditState> edit = fxResultEditState(v, layerIndex))
        addEditState(h, *edit);
    HashCombine::add(h, int(figures.size()));
    for (Figure& figure : figures) {
        HashCombine::add(h, figure.id);
        // The separator goes before a figure's content key, so that keys ab and c do not join into
        // the same text as a and bc.
        key.content += QChar(0x1f);
        // addFigure stands left of the || so that it runs for each figure. With readsTime first,
        // one animated figure would short-circuit the rest out of the key.
        readsTime =
            addFigure(h, key.content,
                      v.frameRenderer.figurePass.figureCacheKey(figure, QRect(), false, false, 1.0),
                      figure) ||
            readsTime;
        key.stack.insert(key.stack.end(), figure.fxStack.begin(), figure.fxStack.end());
    }
    // Without a time reader the frame number is not hashed here, so one result can serve several
    // frames whose figures match.
    if (readsTime)
        addTime(h, v.frameView.drawnFrame + v.frameView.drawnFrameOffset, v.hub->fps);
    key.render = h;
    // The reach is written only on this path; where no key is returned the caller's rectangle
    // keeps its old value.
    reach = layerEffectReach(v, painter, figures, state.stack);
    return key;
}
