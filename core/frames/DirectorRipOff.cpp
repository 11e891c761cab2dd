/*
 * Splits the selected segment and what hangs from it into a new figure on the current key, then
 * selects that figure. ripOffSegment does the split without touching undo, while
 * ripOffSelectedSegment wraps it in an undo step and refreshes the views.
 */
#include "core/Director.h"

#include "core/Undo.h"
#include "geometry/Utilities.h"

// Tearing a segment, with everything hanging from it, off into a figure of
// its own on the current key.

bool Director::ripOffSegment(const QPointF& grabPoint, bool keepGrabOffset) {
    if (!canRipOffSelectedSegment())
        return false;
    Frame& key = layers[std::size_t(currentLayer)].frames.at(currentKey);
    const int sourceId = selectedFigureIds.front();
    Utilities& shapes = utilities ? *utilities : Utilities::instance();
    const int made = shapes.ripOffSegment(key, sourceId, selectedSegment);
    // A negative id means nothing was split off, so the selection stays as it was.
    if (made < 0)
        return false;
    // Both figures are rebuilt, since the source has lost segments too.
    buildFigure(key, currentLayer, sourceId);
    buildFigure(key, currentLayer, made);
    selectedFigureIds = {made};
    primaryFigureId = made;
    selectedSegment = -1;
    selectedSegmentPairs.clear();
    selectedPolyfill = -1;
    // Grabbing at (120, 80) a figure located at (100, 50) stores (20, 30).
    grabOffset = keepGrabOffset ? grabPoint - key.figureById(made).location : QPointF(-1.0, -1.0);
    return true;
}

void Director::ripOffSelectedSegment(bool) {
    if (!canRipOffSelectedSegment())
        return;
    Frame& key = layers[std::size_t(currentLayer)].frames.at(currentKey);
    Undo* undo = Undo::instance();
    // If an edit is already pending, this rip-off becomes part of it, and committing is left to
    // whoever began it.
    const bool opened = !noUndo && !undo->isPending();
    if (opened)
        undo->beginFrameEdit(key, currentKey, currentLayer);
    if (!ripOffSegment(QPointF(0.0, 0.0), false)) {
        // Drops the edit begun above, so a failed split leaves no pending entry behind.
        if (opened)
            undo->abandonPending(FrameEditUndo);
        return;
    }
    updateThumbnail(currentKey);
    if (opened)
        undo->commitFrameEdit(key);
    updateProperties();
    updateTopBar();
    updateViewer(false);
    markModified();
}
