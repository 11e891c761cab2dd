#include "timeline/ATTrackContent.h"

#include "core/Director.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/TimelineRows.h"

#include <algorithm>

ATTrackContent::ATTrackContent(AdvancedTimeline* timeline)
    : QWidget(timeline)
    , timeline(timeline)
    , director(Director::instance()) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    updateTrackExtent();
}

void ATTrackContent::updateTrackExtent() {
    const int length = std::max(1, director->getTotalFramesInLayer(director->currentLayer));
    const int extra = std::max(32, director->playhead - length + 16);
    const int viewportWidth = parentWidget() ? parentWidget()->width() : 0;
    const int w = std::max(timelineCellWidth * (length + extra), viewportWidth);
    const int h = timelineRowHeight * timelineRowCount(timeline);
    if (w != width() || h != height())
        setFixedSize(w, h);
}
