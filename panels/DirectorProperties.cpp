#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "core/clips/ClipService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "fx/FxService.h"
#include "panels/KeyframeCaddyPanel.h"
#include "panels/Properties.h"

void Director::updateProperties() {
    // The panel's pages join here as the Properties panel grows; the tween
    // state and the status text already follow the current key.
    const Frame* key = keyAt(layers, currentLayer, playback().currentKey);
    const int stepAmount = key ? key->tweenStepAmount : 1;
    emit tweenStateUpdated(frames().getTweenFrameCount(playback().currentKey, currentLayer),
                           frames().getKeyTweenType(playback().currentKey, currentLayer),
                           stepAmount);
    sceneKeys().emitPropTweenState();
    effects().enableTrimmedClipsOnce();
    if (properties)
        properties->refreshFxWidgets();
    // In the Stop Motion workspace a hidden picker is left alone.
    if (KeyframeCaddyPanel* picker = clips().framePicker;
        picker && (!mainWindow || mainWindow->workspaceMode() != 1 || picker->isVisible()))
        picker->refresh();
    updateFrameText();
}
