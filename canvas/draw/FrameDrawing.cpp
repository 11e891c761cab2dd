// One frame of the scene into a painter: the figures of every visible layer
// in layer order, or of one layer, with what the canvas draws over them.
#include "canvas/Viewer.h"

#include "canvas/draw/CameraInset.h"
#include "canvas/draw/CanvasLayerHooks.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "motion/MotionService.h"

#include <QPainter>

void Viewer::drawFrame(int frame, QPainter& painter, bool onionPass, int layer) {
    frameView.drawnFrame = frame;
    renderer.exporting = false;
    if (!frameView.playingSnapshot)
        frameRenderer.selectionSnapshot = hub->selection().selectedFigureIds;
    else
        frameRenderer.selectionSnapshot.clear();
    // No onion pass while playing.
    const bool onion = onionPass && !frameView.playingSnapshot;

    painter.setRenderHint(QPainter::Antialiasing);
    renderer.applyViewTransform(painter, false);

    CanvasLayerHooks hooks(*this, onion);
    LayerWalkPass pass;
    pass.frame = frame;
    pass.firstLayer = std::max(layer, 0);
    pass.endLayer = layer < 0 ? -1 : layer + 1;
    pass.onion = onion;
    // The handles pass composites no layer.
    pass.composites = !handlesOnlyPass;
    pass.prepareSkins = !nestedFrameDraw;
    frameRenderer.layerWalk.drawLayers(painter, pass, hooks);
    painter.setOpacity(1.0);
    // The backdrop of a clip edit shows the scene without the canvas's own marks.
    if (layer == -1 && !onion && !nestedFrameDraw && hub->motion().isMotionRecording())
        drawCameraInset(painter, hub->motion().shownCameraImage());
    if (!onion && !nestedFrameDraw && (layer == -1 || layer == hub->currentLayer)) {
        renderer.applyViewTransform(painter, false);
        drawToolPreviews(painter);
        // A live stroke may be drawn by the GPU ink renderer.
        renderer.endNativePaintingIfActive(painter);
    }
}
