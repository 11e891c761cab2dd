#pragma once

#include "core/LiveView.h"

struct FigureFx;

// What a service must order of the properties panel beyond what the panel
// reads itself on a notice (`SceneChange::ToolOptions`, `FxCards`, `Properties`);
// the panel implements it. Without one (tests without a window) nothing happens.
class PropertiesView : public LiveView<PropertiesView> {
public:
    virtual void closePopups() = 0;
    // The X, Y, Length or Angle field being typed in shows its value again.
    virtual void cancelPositionEdits() = 0;
    // The effects page with only the scene effect cards, for a picked emitter.
    virtual void showFxFrameOnly() = 0;
    // The effects page scoped to the wind, for a selected wind key.
    virtual void showWindFrameOnly() = 0;
    // The first page's background rows, for a selected background key or span.
    virtual void showBackgroundOptions() = 0;
    // False while a clip is edited: the scene-wide pages do not apply.
    virtual void setSceneLevel(bool sceneLevel) = 0;
    // A figure effect edited on the canvas, shown on its card without its signals.
    virtual void applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx) = 0;
    virtual void updateLayerFxOpacity(double stackOpacity) = 0;

protected:
    virtual ~PropertiesView() = default;
};
