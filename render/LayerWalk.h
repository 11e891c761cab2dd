#pragma once

#include <cstddef>
#include <vector>

class CanvasRenderer;
class FigurePass;
class Figure;
class Hub;
class LayerFxComposite;
class QPainter;
struct FrameView;

// What a walk of the layers leaves to whoever asked for it: where a layer's
// figures come from, and what a view draws besides and instead of them.
class LayerWalkHooks {
public:
    // The figures the layer shows at the frame.
    virtual std::vector<Figure> layerFigures(int frame, int layer) = 0;
    // A layer shown by a picture of the caller's own in place of its figures
    // (a live camera image); one at full stack opacity hides the layers below.
    virtual bool showsOwnPicture(int layer) const;
    virtual void drawOwnPicture(QPainter& painter, int layer);
    // The layer was drawn through its composite, as one picture.
    virtual void layerComposited(int layer);
    // Before a figure's pass: false when the caller took the figure itself
    // (hides it, or only collects its handles). `composited` inside a
    // layer's composite.
    virtual bool drawsFigure(QPainter& painter, Figure& figure, int layer, std::size_t index,
                             bool composited);
    virtual void figureDrawn(QPainter& painter, Figure& figure, int layer, bool composited);

protected:
    ~LayerWalkHooks() = default;
};

// Which layers of which frame a walk draws, and how.
struct LayerWalkPass {
    int frame = 0;
    // Layers firstLayer up to (not including) endLayer; all for a negative end.
    int firstLayer = 0;
    int endLayer = -1;
    // Drawn as onion skins, in the onion tint.
    bool onion = false;
    // A layer with effects or a stack opacity below 1 is drawn through its
    // composite.
    bool composites = true;
    // The skin meshes of every layer's figures are solved in one batch
    // before the first figure is drawn.
    bool prepareSkins = true;
};

// One frame's layers into a painter, the same for the canvas and for every
// render away from it: the visible layers in order, each layer's figures
// fetched once, their skin meshes solved together, a layer with effects or
// opacity through its composite, then each figure through its pass.
class LayerWalk {
public:
    // The hub is read through its owner's pointer to it, which may change.
    LayerWalk(CanvasRenderer& renderer, FrameView& view, FigurePass& figures,
              LayerFxComposite& composite, Hub* const& hub);

    void drawLayers(QPainter& painter, const LayerWalkPass& pass, LayerWalkHooks& hooks);
    // One layer of figures already fetched, through its composite when it
    // has one.
    void drawLayer(QPainter& painter, const LayerWalkPass& pass, int layer,
                   std::vector<Figure>& figures, LayerWalkHooks& hooks);

private:
    // The first layer drawn: one the caller covers opaquely with its own
    // picture hides those below it.
    int firstShownLayer(int frame, const LayerWalkHooks& hooks) const;
    void drawContent(QPainter& painter, const LayerWalkPass& pass, int layer,
                     std::vector<Figure>& figures, LayerWalkHooks& hooks, bool composited);

    CanvasRenderer& renderer;
    FrameView& view;
    FigurePass& figures;
    LayerFxComposite& composite;
    Hub* const& hub;
};
