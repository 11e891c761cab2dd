#include "core/Director.h"

void Director::updateProperties() {
    // The panel's pages join here as the Properties panel grows; the tween
    // state and the status text already follow the current key.
    const Frame* key = keyAt(layers, currentLayer, currentKey);
    const int stepAmount = key ? key->tweenStepAmount : 1;
    emit tweenStateUpdated(getTweenFrameCount(currentKey, currentLayer),
                           getKeyTweenType(currentKey, currentLayer), stepAmount);
    emitPropTweenState();
    updateFrameText();
}
