#include "core/Director.h"

void Director::updateProperties() {
    // The panel's pages join here as the Properties panel grows; the tween
    // state and the status text already follow the current key.
    int stepAmount = 1;
    if (currentLayer >= 0 && currentLayer < int(layers.size())) {
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        const auto key = frames.find(currentKey);
        if (key != frames.end())
            stepAmount = key->second.tweenStepAmount;
    }
    emit tweenStateUpdated(getTweenFrameCount(currentKey, currentLayer),
                           getKeyTweenType(currentKey, currentLayer), stepAmount);
    updateFrameText();
}
