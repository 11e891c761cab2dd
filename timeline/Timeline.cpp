#include "timeline/Timeline.h"

#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

namespace {
// The classic strip's one height; the advanced timeline is sized by the user
// between its minimum and no upper bound.
constexpr int fixedTimelineHeight = 160;
constexpr int minimumAdvancedHeight = 100;
} // namespace

Timeline::Timeline(QWidget* parent)
    : QStackedWidget(parent)
    , m_frameViewer(new FrameViewer(this))
    , m_advanced(new AdvancedTimeline(this)) {
    setObjectName(QStringLiteral("Timeline"));
    addWidget(m_frameViewer);
    addWidget(m_advanced);
    setFixedHeight(fixedTimelineHeight);
    // The advanced timeline shows other rows in another workspace.
    connect(Director::instance(), &Director::characterWorkspaceChanged, this,
            &Timeline::reportLimits);
}

void Timeline::setAdvanced(bool advanced) {
    setCurrentWidget(advanced ? static_cast<QWidget*>(m_advanced) : m_frameViewer);
    if (advanced) {
        setMinimumHeight(minimumAdvancedHeight);
        setMaximumHeight(QWIDGETSIZE_MAX);
        reportLimits();
    } else {
        setFixedHeight(fixedTimelineHeight);
    }
}

bool Timeline::isAdvanced() const {
    return currentWidget() == m_advanced;
}

void Timeline::reportLimits() {
    if (!isAdvanced())
        return;
    if (DirectorWindow* window = Director::instance()->mainWindow)
        window->timelineLimitsChanged();
}
