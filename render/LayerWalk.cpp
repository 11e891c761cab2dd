// One frame's layers into a painter, for the canvas and the renders alike.
#include "render/LayerWalk.h"

#include "core/Hub.h"
#include "core/LayerFxState.h"
#include "core/frames/LayerService.h"
#include "model/Figure.h"
#include "render/CanvasRenderer.h"
#include "render/FigurePass.h"
#include "render/FrameView.h"
#include "render/LayerFxComposite.h"
#include "render/SkinDeformations.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>

#include <algorithm>

namespace {

// Figures drawn between flushes while exporting.
constexpr int kFiguresPerFlush = 8;

} // namespace

bool LayerWalkHooks::showsOwnPicture(int) const {
    return false;
}

void LayerWalkHooks::drawOwnPicture(QPainter&, int) {}

void LayerWalkHooks::layerComposited(int) {}

bool LayerWalkHooks::drawsFigure(QPainter&, Figure&, int, std::size_t, bool) {
    return true;
}

void LayerWalkHooks::figureDrawn(QPainter&, Figure&, int, bool) {}

LayerWalk::LayerWalk(CanvasRenderer& renderer, FrameView& view, FigurePass& figures,
                     LayerFxComposite& composite, Hub* const& hub)
    : renderer(renderer)
    , view(view)
    , figures(figures)
    , composite(composite)
    , hub(hub) {}

// The scan goes up from layer 0 and stops at the first match: with covering layers at 2 and 5 it
// returns 2. The result 0 stands both for a covering layer 0 and for none at all. It reads the hub
// without a check, so the caller tests it first.
int LayerWalk::firstShownLayer(int frame, const LayerWalkHooks& hooks) const {
    const int count = int(hub->layers.size());
    for (int i = 0; i < count; ++i)
        if (hub->layerCommands().getLayerVisible(i) && hooks.showsOwnPicture(i) &&
            hub->layerCommands()
                    .getResolvedLayerFxState(hub->layers[std::size_t(i)], i, frame)
                    .stackOpacity >= 1.0)
            return i;
    return 0;
}

void LayerWalk::drawLayers(QPainter& painter, const LayerWalkPass& pass, LayerWalkHooks& hooks) {
    if (!hub)
        return;
    const int count = int(hub->layers.size());
    // The highest of the three wins: a pass from layer 1 with a covering layer 3 starts at 3, and
    // a negative first layer becomes 0.
    const int first = std::max({pass.firstLayer, 0, firstShownLayer(pass.frame, hooks)});
    // The end can lie below the start, as with endLayer 2 and a covering layer 3. Both loops then
    // do nothing, and the clamp below keeps the negative difference from becoming a huge size.
    const int end = pass.endLayer < 0 ? count : std::min(pass.endLayer, count);
    // Each layer's figures, fetched once: the skin meshes of all of them are
    // solved together before the first figure is drawn.
    std::vector<std::vector<Figure>> layerFigures(std::size_t(std::max(end - first, 0)));
    std::vector<SkinDeformLayer> skinLayers;
    for (int i = first; i < end; ++i) {
        // A skipped layer keeps an empty list in its slot, so i - first stays the right index for
        // the layers after it.
        if (!hub->layerCommands().getLayerVisible(i) || hooks.showsOwnPicture(i))
            continue;
        std::vector<Figure>& shown = layerFigures[std::size_t(i - first)];
        shown = hooks.layerFigures(pass.frame, i);
        // This points into layerFigures, which must not be resized before the drawing loop ends.
        skinLayers.push_back({i, &shown});
    }
    if (pass.prepareSkins)
        figures.prepareSkinDeformations(skinLayers);
    for (int i = first; i < end; ++i)
        if (hub->layerCommands().getLayerVisible(i))
            drawLayer(painter, pass, i, layerFigures[std::size_t(i - first)], hooks);
    renderer.endNativePaintingIfActive(painter);
}

void LayerWalk::drawLayer(QPainter& painter, const LayerWalkPass& pass, int layer,
                          std::vector<Figure>& shown, LayerWalkHooks& hooks) {
    view.drawnLayer = layer;
    const auto content = [&](QPainter& layerPainter) {
        // The direct path at the end applies no transform and relies on the one its painter
        // arrives with.
        renderer.applyViewTransform(layerPainter, false);
        drawContent(layerPainter, pass, layer, shown, hooks, true);
    };
    if (pass.composites &&
        composite.compositeLayerFx(painter, pass.frame, layer, pass.onion, content)) {
        hooks.layerComposited(layer);
        return;
    }
    drawContent(painter, pass, layer, shown, hooks, false);
}

void LayerWalk::drawContent(QPainter& painter, const LayerWalkPass& pass, int layer,
                            std::vector<Figure>& shown, LayerWalkHooks& hooks, bool composited) {
    // Tested here and not in drawLayer, so that a layer's own picture also passes through its
    // composite.
    if (hooks.showsOwnPicture(layer)) {
        hooks.drawOwnPicture(painter, layer);
        return;
    }
    // Counts only figures drawn outside a composite while exporting: 20 of them flush after the
    // 8th and the 16th.
    int drawn = 0;
    for (std::size_t index = 0; index < shown.size(); ++index) {
        Figure& figure = shown[index];
        if (!hooks.drawsFigure(painter, figure, layer, index, composited))
            continue;
        figures.prepareDrawFigure(painter, figure, pass.onion, layer, false, false);
        // An opacity left by the figure's pass must not reach the hook or the next figure.
        painter.setOpacity(1.0);
        hooks.figureDrawn(painter, figure, layer, composited);
        // A software rasteriser starts on the figures sent so far while the
        // later ones are prepared, instead of on the whole frame at its end.
        if (!composited && renderer.exporting && ++drawn % kFiguresPerFlush == 0)
            if (QOpenGLContext* gl = QOpenGLContext::currentContext())
                gl->functions()->glFlush();
    }
}
