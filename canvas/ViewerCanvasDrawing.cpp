// What the renderer's passes ask of the canvas: its scene state, handle lists
// and targets, lent for the length of a pass.
#include "canvas/Viewer.h"

#include "render/GroupFboDepthGuard.h"

void Viewer::drawMaskPasses(const std::function<void()>& passes) {
    const QPen savedPen = figurePen;
    ViewerHitListStash stash(handleLists);
    passes();
    figurePen = savedPen;
}

Image* Viewer::shownImage(const Figure& figure, const Segment& segment) const {
    return imageSegmentImage(figure, segment, false);
}

ClipDrawContext Viewer::clipDrawContext() const {
    return {insideClip,    clipWarpActive, clipTransform,    parentClipTransforms,
            nestedClipIds, currentClip,    currentClipFrame, currentClipKeyOffset};
}

void Viewer::setClipDrawContext(ClipDrawContext context) {
    insideClip = context.insideClip;
    clipWarpActive = context.clipWarpActive;
    clipTransform = context.clipTransform;
    parentClipTransforms = std::move(context.parentClipTransforms);
    nestedClipIds = std::move(context.nestedClipIds);
    currentClip = context.clip;
    currentClipFrame = context.clipFrame;
    currentClipKeyOffset = context.clipKeyOffset;
}

bool Viewer::drawsIntoGroupTarget(const QPainter& painter) const {
    return &painter == renderer.canvasTargets.groupPainter.get();
}

GroupTargets Viewer::groupTargetsUnder(QPainter& painter) {
    CanvasTargets& targets = renderer.canvasTargets;
    renderer.makeTargetUnder(painter, targets.groupFbo, [&targets] { targets.ensureGroupTargets(); });
    return {targets.groupFbo.get(), targets.groupResolveFbo.get(), targets.groupPainter.get()};
}

void Viewer::drawPadded(QPaintDevice* device, const std::function<void()>& draw) {
    GroupFboDepthGuard padded(figureFxDepth, figureFxDevice, device, renderer.canvasTargets.pad > 0);
    draw();
}

void Viewer::compositeFigureFx(QPainter& painter, GLuint texture, const QSize& content,
                               float opacity, Figure& figure) {
    figureFx.figureContentSize = content;
    figureFx.applyFigureFx(painter, texture, opacity, figure);
    figureFx.figureContentSize = QSize();
}
