// Figure effect results kept across paints: a figure whose key is unchanged
// is composited from its kept result instead of being drawn and run through
// its effects again.
#include "canvas/Viewer.h"

#include "model/Figure.h"
#include "model/HashCombine.h"
#include "render/EffectWindow.h"
#include "render/FigureEffectBounds.h"
#include "render/FxResultKeyParts.h"

#include <QPainter>

std::optional<FigureFxResultKey> Viewer::figureFxResultKey(QPainter& painter, Figure& figure) {
    using namespace FxResultKeyParts;
    if (!canvasKeepsResults(*this, painter))
        return std::nullopt;
    FigureFxResultKey key;
    key.stack = figure.fxStack;
    std::uint64_t h = HashCombine::kSeed;
    addView(h, *this, painter);
    addEditState(h, *this, drawnLayer);
    if (addFigure(h, key.content, *this, figure))
        addTime(h, *this);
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
    return keptPictureBox(*this, painter, figure.fxStack, figureEffectScale(figure), reach,
                          picture);
}

QRect keptPictureBox(Viewer& viewer, QPainter& painter, const std::vector<FigureFx>& stack,
                     float effectScale, const QRect& reach, QSize picture) {
    QSize size;
    viewer.compositeTargetFor(painter, size);
    const QRect box =
        reachBox(reach, painter.device() ? painter.device()->devicePixelRatioF() : 1.0, size);
    // The chain computes a window only on targets of the picture's size.
    const QOpenGLFramebufferObject* chain = viewer.effectTarget(ChainA);
    if (box.isNull() || !chain || chain->size() != picture)
        return {};
    const TextureCrop shown =
        cropWithin(textureCropFor(viewer.renderer.canvasTargets.pad, size.width(), size.height(),
                                  picture.width(), picture.height()),
                   box, size);
    return effectWindowBox(effectChainWindow(shown, picture, effectStackReach(stack, effectScale)),
                           picture);
}
