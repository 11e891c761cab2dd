#pragma once

#include "core/LiveView.h"

// What a service must ask of the advanced timeline; the timeline implements it.
class TimelineView : public LiveView<TimelineView> {
public:
    // The frame last clicked in the timeline, which may lie past the layer's end.
    virtual int clickedFrame() const = 0;

protected:
    virtual ~TimelineView() = default;
};

// The clicked frame of the timeline on screen; -1 without one.
inline int timelineClickedFrame() {
    const TimelineView* view = TimelineView::current();
    return view ? view->clickedFrame() : -1;
}
