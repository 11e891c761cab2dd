#include "timeline/Timeline.h"

#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

namespace {
// The classic strip's one height.
constexpr int fixedTimelineHeight = 160;
} // namespace

Timeline::Timeline(QWidget* parent)
    : QStackedWidget(parent) {
    // Built in the body, not the initialiser list: the advanced timeline asks
    // for the height policy while it is constructed, and until both pages
    // exist the pointers must read null rather than uninitialised.
    m_frameViewer = new FrameViewer(this);
    m_advanced = new AdvancedTimeline(this);
    setObjectName(QStringLiteral("Timeline"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Timeline"));
    setAccessibleDescription(tr("Timeline panel containing the frame strip."));
    addWidget(m_frameViewer);
    addWidget(m_advanced);
    setFixedHeight(fixedTimelineHeight);
    // Keys given to the panel step through the strip's frames; the advanced
    // timeline's track area takes the focus itself.
    setFocusProxy(m_frameViewer);
    // The advanced timeline shows other rows in another workspace.
    connect(Director::instance(), &Director::characterWorkspaceChanged, m_advanced,
            &AdvancedTimeline::relayout);
}

void Timeline::setAdvanced(bool advanced) {
    setCurrentWidget(advanced ? static_cast<QWidget*>(m_advanced) : m_frameViewer);
    setFocusProxy(advanced ? nullptr : m_frameViewer);
    updateHeightPolicy();
}

bool Timeline::isAdvanced() const {
    return currentWidget() == m_advanced;
}

void Timeline::updateHeightPolicy() {
    if (!hasBothPages())
        return;
    if (!isAdvanced()) {
        setFixedHeight(fixedTimelineHeight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return;
    }
    setMinimumHeight(m_advanced->minimumSizeHint().height());
    setMaximumHeight(m_advanced->sizeHint().height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (height() > maximumHeight())
        resize(width(), maximumHeight());
    if (DirectorWindow* window = Director::instance()->mainWindow)
        window->timelineLimitsChanged();
}
