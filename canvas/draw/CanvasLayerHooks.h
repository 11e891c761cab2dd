#pragma once

#include "render/LayerWalk.h"

class Viewer;

// The canvas's part in a walk of the layers: the figures as the view shows
// them (rig pictures given on the current layer), the live camera image in
// place of a stop-motion layer's figures, the hidden figure, the current
// layer's handles where the kept picture stands for its drawing, and the
// line or circle preview drawn over the selected figure.
class CanvasLayerHooks final : public LayerWalkHooks {
public:
    CanvasLayerHooks(Viewer& viewer, bool onion);

    // The figures of a layer as the view's drawing fetches them.
    static std::vector<Figure> shownFigures(Viewer& viewer, int frame, int layer);

    std::vector<Figure> layerFigures(int frame, int layer) override;
    bool showsOwnPicture(int layer) const override;
    void drawOwnPicture(QPainter& painter, int layer) override;
    void layerComposited(int layer) override;
    bool drawsFigure(QPainter& painter, Figure& figure, int layer, std::size_t index,
                     bool composited) override;
    void figureDrawn(QPainter& painter, Figure& figure, int layer, bool composited) override;

private:
    // The current layer of the canvas's own paint, which a kept picture may
    // stand for.
    bool keyed(int layer, bool composited) const;
    // The line or circle tool shows its preview over this selected figure.
    bool linePreview(const Figure& figure, int layer) const;

    Viewer& viewer;
    const bool onion;
};
