/*
 * Passes the clicked frame on from the timeline, keeping no copy that could go stale.
 */
#include "timeline/AdvancedTimelineView.h"

#include "timeline/AdvancedTimeline.h"

AdvancedTimelineView::AdvancedTimelineView(AdvancedTimeline& timeline)
    : QObject(&timeline)
    , m_timeline(timeline) {}

int AdvancedTimelineView::clickedFrame() const {
    return m_timeline.clickedFrame();
}
