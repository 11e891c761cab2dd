#pragma once

#include "core/TimelineView.h"

#include <QObject>

class AdvancedTimeline;

// The timeline's answers to services; a child of the timeline, created first
// so that it goes before the rows it reads.
class AdvancedTimelineView final : public QObject, public TimelineView {
    Q_OBJECT
public:
    explicit AdvancedTimelineView(AdvancedTimeline& timeline);

    int clickedFrame() const override;

private:
    AdvancedTimeline& m_timeline;
};
