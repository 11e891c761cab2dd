#include "core/Director.h"

void Director::setGroupHandles(int clipId, QPointF handleStart, QPointF handleEnd) {
    for (Group& group : groups) {
        if (group.id != clipId)
            continue;
        const bool same = qFuzzyCompare(group.handleStart.x(), handleStart.x()) &&
                          qFuzzyCompare(group.handleStart.y(), handleStart.y()) &&
                          qFuzzyCompare(group.handleEnd.x(), handleEnd.x()) &&
                          qFuzzyCompare(group.handleEnd.y(), handleEnd.y());
        if (same)
            return;
        group.handleStart = handleStart;
        group.handleEnd = handleEnd;
        clearGroupCache();
        markModified();
        updateViewer(false);
        return;
    }
}

void Director::setCharacterPartOffset(int partIndex, QPointF offset) {
    Q_UNUSED(partIndex);
    Q_UNUSED(offset);
    // Characters and their parts come with the character workspace; until then
    // there is never an active character whose part could move.
}
