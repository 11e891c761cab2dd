// Figure effect results kept across paints: a figure whose key is unchanged
// is composited from its kept result instead of being drawn and run through
// its effects again.
#include "render/FigureFxPasses.h"

#include "model/Figure.h"
#include "render/CanvasRenderer.h"
#include "render/EffectWindow.h"
#include "render/FigureEffectBounds.h"
#include "render/TextureCrop.h"

#include <QPainter>

void FigureFxPasses::drawKeptFigureFx(QPainter& painter, QOpenGLFramebufferObject& kept,
                                      float opacity, const QRect& reach) {
    QSize size;
    QOpenGLFramebufferObject* target = renderer.painterTargets().compositeTargetFor(painter, size);
    const bool framing = renderer.frameView().cameraFramed();
    const QSize previous = figureContentSize;
    figureContentSize = kept.size();
    // An empty stack: only the composite with the figure's opacity.
    runEffectComposite(painter, target, size, kept.texture(), opacity, {}, 1.0f, framing, nullptr,
                       reach);
    figureContentSize = previous;
}

QRect FigureFxPasses::figurePictureBox(QPainter& painter, const Figure& figure, const QRect& reach,
                                       QSize picture) {
    return keptPictureBox(painter, figure.fxStack, figureEffectScale(figure), reach, picture);
}

QRect FigureFxPasses::keptPictureBox(QPainter& painter, const std::vector<FigureFx>& stack,
                                     float effectScale, const QRect& reach, QSize picture) {
    QSize size;
    renderer.painterTargets().compositeTargetFor(painter, size);
    const QRect box =
        reachBox(reach, painter.device() ? painter.device()->devicePixelRatioF() : 1.0, size);
    // The chain computes a window only on targets of the picture's size.
    const QOpenGLFramebufferObject* chain = effectTarget(ChainA);
    if (box.isNull() || !chain || chain->size() != picture)
        return {};
    const TextureCrop shown =
        cropWithin(textureCropFor(renderer.canvasTargets.pad, size.width(), size.height(),
                                  picture.width(), picture.height()),
                   box, size);
    return effectWindowBox(effectChainWindow(shown, picture, effectStackReach(stack, effectScale)),
                           picture);
}
