#include "core/Director.h"

#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"

#include <optional>

void Director::setLiveViewHold(bool hold) {
    if (hold == liveViewHeld)
        return;
    liveViewHeld = hold;
    StopMotionSession::instance()->pauseLiveView(hold);
}

void Director::applyPlayheadFrame(int key, int offset, bool settled, bool stepping) {
    if (morphSessionOpen && key != morphSessionKey)
        commitMorphSession();

    std::optional<int> stepAmount;
    if (currentLayer >= 0 && currentLayer < int(layers.size())) {
        const auto& frames = layers[std::size_t(currentLayer)].frames;
        const auto owning = frames.find(key);
        if (owning != frames.end())
            stepAmount = owning->second.tweenStepAmount;
    }
    if (!stepAmount) {
        selectedFigureIds.clear();
        selectedSegmentPairs.clear();
        setLiveViewHold(!settled);
        onTweenFrame = false;
        displayedFrame = playhead;
        if (advancedTimeline) {
            advancedTimeline->refresh();
            advancedTimeline->ensureFrameVisible(playhead);
        }
        onionSkinsAfterMove(settled, stepping);
        updateViewer(false);
        updateProperties();
        return;
    }

    if (key == currentKey || !settled || liveMotionDriveActive) {
        setLiveViewHold(!settled);
        onTweenFrame = settled && offset > 0;
    } else {
        stopAllSounds();
        setLiveViewHold(false);
        onTweenFrame = offset > 0;
    }
    displayedFrame = playhead;
    timelineRowKind = -1;
    currentKey = key;
    selectedFrames = {key};
    timelineSelection.clear();
    timelineSelection.kind = TimelineCellSelection::KeyFrame;
    timelineSelection.indexes[0] = key;
    timelineSelection.indexes[1] = playhead;

    onionSkinsAfterMove(settled, stepping);
    updateViewer(false);
    updateProperties();
    emit propTweenStateUpdated(false, 0);
    emit tweenStateUpdated(getTweenFrameCount(key, currentLayer),
                           getKeyTweenType(key, currentLayer), *stepAmount);
}
