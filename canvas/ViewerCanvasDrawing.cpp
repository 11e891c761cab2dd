// What the renderer's passes ask of the canvas: what it still draws and keeps
// of the scene's pieces.
#include "canvas/Viewer.h"

#include "canvas/FxResultKeys.h"
#include "canvas/draw/GenerativeSceneFx.h"
#include "core/Hub.h"
#include "model/Figure.h"
#include "model/HashCombine.h"

void Viewer::reportExportError(const QString& message) {
    qWarning().noquote() << "OpenGL image export:" << message;
    lastExportError = message;
}

void Viewer::drawFigureAura(QPainter& painter, Figure& figure, bool onion) {
    ::drawFigureAura(*this, painter, figure, onion);
}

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
    if (addFigure(h, key.content,
                  frameRenderer.figurePass.figureCacheKey(figure, QRect(), false, false, 1.0),
                  figure))
        addTime(h, frameView.drawnFrame + frameView.drawnFrameOffset, hub->fps);
    key.render = h;
    return key;
}
