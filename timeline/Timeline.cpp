#include "timeline/Timeline.h"

#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

namespace {
// Until the timeline keeps its own heights per mode and workspace.
constexpr int fixedTimelineHeight = 160;
} // namespace

Timeline::Timeline(QWidget* parent)
    : QStackedWidget(parent)
    , m_frameViewer(new FrameViewer(this))
    , m_advanced(new AdvancedTimeline(this)) {
    setObjectName(QStringLiteral("Timeline"));
    addWidget(m_frameViewer);
    addWidget(m_advanced);
    setFixedHeight(fixedTimelineHeight);
}

void Timeline::setAdvanced(bool advanced) {
    setCurrentWidget(advanced ? static_cast<QWidget*>(m_advanced) : m_frameViewer);
}

bool Timeline::isAdvanced() const {
    return currentWidget() == m_advanced;
}
