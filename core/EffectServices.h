#pragma once

#include "core/FeatureInterface.h"
#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <vector>

// The effect colour the linked-colour actions act on: owner 0 a figure
// effect, 1 a layer effect, 2 a scene effect; the entry's index in its stack;
// its colour slot (0 Glow … 5 Bloom, 6 particle colour … 10 light glow).
struct FxColorTarget {
    int ownerKind = -1;
    int stackIndex = -1;
    int slot = -1;
};

// What the scene services ask of the effects: the palette edits the colour
// of the effect entry a card picked, through the effect's own command when a
// clip drives it; deleting the selection clears the selected effect rows and
// keys; the first refresh switches on old trimmed clips. The effect service
// implements it; the program's composition hands it over.
class EffectServices {
public:
    virtual FxColorTarget activeFxColorTarget() const = 0;
    // -1 when no figure is selected.
    virtual int firstSelectedFigureId() const = 0;
    virtual std::vector<FigureFx> figureFxStackAtPlayhead(int figureId) const = 0;
    virtual std::vector<FigureFx> layerFxStackAtPlayhead() const = 0;
    virtual std::vector<SceneFx> sceneFxStackAtPlayhead() const = 0;
    // Whether a clip backs the entry.
    virtual bool figureFxEntryUsesPropertyKeys(int stackIndex) const = 0;
    virtual bool layerFxEntryUsesPropertyKeys(int stackIndex) const = 0;
    virtual bool sceneFxEntryUsesPropertyKeys(int stackIndex) const = 0;
    virtual void applyFigureFxPropertyEdit(int stackIndex, FigureFx updated) = 0;
    virtual void applyLayerFxPropertyEdit(int stackIndex, FigureFx updated) = 0;
    virtual void applySceneFxPropertyEdit(int stackIndex, SceneFx updated) = 0;
    virtual void clearLayerFxFrame() = 0;
    virtual void clearWindFrame() = 0;
    virtual void clearFxRowSelection() = 0;
    virtual void deleteFxTimelineKeys() = 0;
    virtual void enableTrimmedClipsOnce() = 0;

protected:
    ~EffectServices() = default;
};

inline EffectServices& effectServices() {
    return FeatureInterface<EffectServices>::get("the effects");
}
inline void setEffectServices(EffectServices* services) {
    FeatureInterface<EffectServices>::set(services);
}
