#pragma once

#include "core/HubService.h"

#include <QColor>

// Adding, deleting, moving and showing layers.
class LayerService : public HubService {
    Q_OBJECT

public:
    explicit LayerService(Hub& hub);
    void clearSceneState() override;
    ~LayerService() override;

    // ---- Dragging keys -------------------------------------------------------------------------
    void moveLayer(int fromIndex, int toIndex);

    // ---- Layers --------------------------------------------------------------------------------
    // The colour of a new layer, by the number of layers before it.
    static QColor newLayerColor(int layerCount);
    void addContentLayer();
    void deleteContentLayer(int layerIndex);
    void duplicateContentLayer(int layerIndex);
    // False when the layer is not valid or hidden (the user is told).
    bool switchToLayer(int layerIndex);
    void toggleLayerVisibility(int layerIndex);
    void showCamera(bool on);
    void showBackground(bool on);
    void showFx(bool on);
    // Sets a layer's visibility and the current layer as undo and redo restore them.
    void restoreLayerVisibility(int layerIndex, bool visible, int current);
    // A layer's name and colour, each change one undo step.
    void renameLayer(int layerIndex, const QString& name);
    void setLayerColor(int layerIndex, const QColor& color);
    void restoreLayerLook(int layerIndex, const QString& name, const QColor& color);

    // What the canvas shows of the scene-level rows.
    bool cameraShown = true;
    bool backgroundShown = true;

public slots:
    // Layers.
    void moveToLayer1(bool ignore = false);
    void moveToLayer2(bool ignore = false);
    void moveToLayer3(bool ignore = false);

private:
    void moveSelectedFigures(int targetLayer);
    void changeLayerLook(int layerIndex, const QString& name, const QColor& color);

public:
    bool getLayerVisible(int layerIndex) const;

    // A layer's effects at a frame: from its layer clips when it has any,
    // else its keyed stacks tweened, the opacity from the keys either way.
    LayerFxResolved getResolvedLayerFxState(const Layer& layer, int layerIndex, int frame) const;
    // The same for the scene's layer at that index; empty for a bad index.
    LayerFxResolved getResolvedLayerFxState(int frame, int layerIndex) const;
    std::vector<FigureFx> getResolvedLayerFxStack(int frame, int layerIndex) const;
};
