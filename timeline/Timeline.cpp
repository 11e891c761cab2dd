#include "timeline/Timeline.h"

#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

Timeline::Timeline(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Timeline"));
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Timeline"));
    setAccessibleDescription(tr("Timeline panel containing the frame strip."));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The style sheets address the strip's scroll bar by this name.
    m_scrollArea->horizontalScrollBar()->setObjectName(QStringLiteral("LevelStripScrollBar"));
    m_frameViewer = new FrameViewer(m_scrollArea);
    m_scrollArea->setWidget(m_frameViewer);
    m_scrollArea->setContentsMargins(0, 0, 0, 0);
    m_scrollArea->viewport()->installEventFilter(this);
    m_classicHeight = stripBandHeight();
    setFixedHeight(m_classicHeight);

    // Built before the stack: the advanced timeline asks for the height
    // policy while it is constructed, which waits until both pages exist.
    m_advanced = new AdvancedTimeline(this);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_scrollArea);
    m_stack->addWidget(m_advanced);
    m_stack->setCurrentIndex(0);
    m_layout->addWidget(m_stack, 0);
    // Keys given to the panel step through the strip's frames; the advanced
    // timeline's track area takes the focus itself.
    setFocusProxy(m_frameViewer);
    updateHeightPolicy();
    // The advanced timeline shows other rows in another workspace.
    connect(Director::instance(), &Director::characterWorkspaceChanged, m_advanced,
            &AdvancedTimeline::relayout);
}

int Timeline::stripBandHeight() const {
    return m_frameViewer->height() + m_scrollArea->horizontalScrollBar()->sizeHint().height();
}

void Timeline::setAdvanced(bool advanced) {
    m_stack->setCurrentIndex(advanced ? 1 : 0);
    setFocusProxy(advanced ? nullptr : m_frameViewer);
    updateHeightPolicy();
}

bool Timeline::isAdvanced() const {
    return m_stack && m_stack->currentIndex() == 1;
}

void Timeline::updateHeightPolicy() {
    if (!hasBothPages())
        return;
    if (!isAdvanced()) {
        m_classicHeight = stripBandHeight();
        setMinimumHeight(m_classicHeight);
        setMaximumHeight(m_classicHeight);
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

bool Timeline::eventFilter(QObject* watched, QEvent* event) {
    // A wider viewport needs a strip at least as wide at once.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        m_frameViewer->updateStripWidth();
    return QWidget::eventFilter(watched, event);
}

void Timeline::resizeEvent(QResizeEvent*) {
    m_frameViewer->updateStripWidth();
}

void Timeline::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_frameViewer->updateStripWidth();
    updateHeightPolicy();
}
