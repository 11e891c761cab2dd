// What the canvas adds to a walk of the layers.
#include "canvas/draw/CanvasLayerHooks.h"

#include "canvas/Viewer.h"
#include "canvas/draw/ToolPreviews.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/frames/FrameService.h"
#include "model/Frame.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QPainter>

#include <algorithm>

namespace {

// Rigs made before pictures carried a record of their own get one before
// they are drawn; true when a key changed.
bool giveRigsPictures(RigService& rig, const std::vector<Figure>& figures) {
    // The call stands before the "or" below so that it runs for each figure; the other way round,
    // the first change would skip the rest.
    bool changed = false;
    for (const Figure& figure : figures)
        changed = rig.initRigPictures(figure) || changed;
    return changed;
}

} // namespace

CanvasLayerHooks::CanvasLayerHooks(Viewer& viewer, bool onion)
    : viewer(viewer)
    , onion(onion) {}

std::vector<Figure> CanvasLayerHooks::shownFigures(Viewer& viewer, int frame, int layer) {
    Hub& hub = *viewer.hub;
    return viewer.drawnFramePlaying ? hub.frames().getFrameAt(frame, layer, false).figures
                                    : hub.frames().getFiguresAt(frame, layer);
}

// Fetches the figures, and on the canvas's own paint of the current layer may also change the
// rigs. giveRigsPictures stands last in the condition, so onion skins, playback snapshots and
// other layers never cause such a change.
std::vector<Figure> CanvasLayerHooks::layerFigures(int frame, int layer) {
    std::vector<Figure> figures = shownFigures(viewer, frame, layer);
    Hub& hub = *viewer.hub;
    if (!onion && !viewer.frameView.playingSnapshot && layer == hub.currentLayer &&
        giveRigsPictures(hub.rig(), figures)) {
        tellLayerFramesChanged(layer);
        // The copies fetched above predate the new keys, so they are fetched again.
        figures = shownFigures(viewer, frame, layer);
    }
    return figures;
}

bool CanvasLayerHooks::showsOwnPicture(int layer) const {
    return viewer.showsLiveImageOnLayer(layer, onion);
}

void CanvasLayerHooks::drawOwnPicture(QPainter& painter, int) {
    if (viewer.handlesOnlyPass)
        return;
    viewer.renderer.applyViewTransform(painter, false);
    viewer.stopMotionOverlay->drawLiveView(painter, viewer.frameView.cameraRect());
}

// Onion skins, nested frames and composited layers are left out, since the kept picture covers
// none of them.
bool CanvasLayerHooks::keyed(int layer, bool composited) const {
    return !composited && !onion && !viewer.nestedFrameDraw && layer == viewer.hub->currentLayer;
}

// Passes false for composited to ask only whether this is the current layer of the canvas's own
// paint. The refusal is only ever added here, so a later layer cannot take it back.
void CanvasLayerHooks::layerComposited(int layer) {
    viewer.keptPictureRefused = viewer.keptPictureRefused || keyed(layer, false);
}

bool CanvasLayerHooks::linePreview(const Figure& figure, int layer) const {
    const FrameView& view = viewer.frameView;
    const int tool = viewer.hub->tools().activeTool;
    const std::vector<int>& selected = viewer.frameRenderer.selectionSnapshot;
    return !onion && !view.playingSnapshot && !view.drawingSceneFxLayerPass &&
           layer == viewer.hub->currentLayer && (tool == ToolId::Line || tool == ToolId::Circle) &&
           std::find(selected.begin(), selected.end(), figure.id) != selected.end();
}

bool CanvasLayerHooks::drawsFigure(QPainter& painter, Figure& figure, int layer, std::size_t index,
                                   bool composited) {
    // A negative hiddenFigureId means that no figure is hidden.
    if (viewer.hiddenFigureId >= 0 && figure.id == viewer.hiddenFigureId)
        return false;
    if (!keyed(layer, composited))
        return true;
    // Noted before the early return below, so a full draw records the refusal as well as a
    // handles-only pass.
    if (Viewer::keyCannotSee(figure))
        viewer.keptPictureRefused = true;
    // True lets the walk draw the figure in full. Past this point only its handles are drawn, and
    // the false at the end keeps the walk from painting the figure over the kept picture.
    if (!viewer.handlesOnlyPass && !viewer.outsideEditRedraw(figure, index))
        return true;
    viewer.drawFigureHandles(painter, figure, layer);
    // The figure is not drawn on this path, so the preview's handles are recorded here.
    if (linePreview(figure, layer))
        recordGestureHandles(viewer, true);
    return false;
}

void CanvasLayerHooks::figureDrawn(QPainter& painter, Figure& figure, int layer, bool) {
    if (!linePreview(figure, layer))
        return;
    // Drawing the figure may have left another transform on the painter, and the preview needs the
    // view's own.
    viewer.renderer.applyViewTransform(painter, false);
    drawLineCirclePreview(viewer, painter, &figure);
}
