// What the renderer's passes ask of the canvas: the effect results it keeps.
#include "canvas/Viewer.h"

#include "canvas/FxResultKeys.h"
#include "core/Hub.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

// Gives back no key at all when canvasKeepsResults refuses this canvas and painter, so nothing
// further is hashed. Otherwise one running hash takes the view, then the edit state if there is
// one, then the figure, then perhaps the time.
std::optional<FigureFxResultKey> Viewer::figureFxResultKey(QPainter& painter, Figure& figure) {
    using namespace FxResultKeyParts;
    if (!canvasKeepsResults(*this, painter))
        return std::nullopt;
    FigureFxResultKey key;
    key.stack = figure.fxStack;
    std::uint64_t h = HashCombine::kSeed;
    addView(h, fxResultView(*this, painter));
    if (const std::optional<EditState> edit = fxResultEditState(*this, frameView.drawnLayer))
        addEditState(h, *edit);
    // addFigure fills key.content besides mixing the figure into h, and its result decides whether
    // the drawn frame and the fps join in. When it returns false, a change of frame alone adds
    // nothing to the key here.
    if (addFigure(h, key.content,
                  frameRenderer.figurePass.figureCacheKey(figure, QRect(), false, false, 1.0),
                  figure))
        addTime(h, frameView.drawnFrame + frameView.drawnFrameOffset, hub->fps);
    key.render = h;
    return key;
}

std::optional<FigureFxResultKey> Viewer::keptLayerResultKey(QPainter& painter, int frame,
                                                            int layerIndex,
                                                            const LayerFxResolved& state,
                                                            QRect& reach) {
    return layerFxResultKey(*this, painter, frame, layerIndex, state, reach);
}
