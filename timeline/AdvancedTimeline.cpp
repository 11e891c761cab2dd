/*
 * Builds the multi-layer timeline out of separate panes and keeps their scrolling, heights and
 * repaints in step. Scene notices, the capture session, the sliders and the panes' own signals all
 * lead here, and the handlers either repaint panes or measure the rows again. The track's scroll
 * area holds the real scroll positions; the ruler and the layer panel are given copies whenever
 * its bars move. Changes to the rows or the cell width must update the track extent before
 * anything scrolls, because the bars' ranges depend on it.
 */
#include "timeline/AdvancedTimeline.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/ATScrubBar.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimelineView.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"
#include "widgets/DeferredIcon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The starting width lies within the slider's limits of 8 to 40. A new timeline sets its slider
// from this variable, so it takes over the width in use at that moment.
int timelineCellWidth = 16;

AdvancedTimeline::AdvancedTimeline(QWidget* parent)
    : QWidget(parent) {
    new AdvancedTimelineView(*this);
    setObjectName(QStringLiteral("advancedTimeline"));
    setAccessibleName(tr("Advanced Timeline"));
    setAccessibleDescription(tr("Advanced multi-layer timeline view."));
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Hub* hub = Hub::instance();

    m_toolRow = new QWidget(this);
    // The tool row is as wide as the layer panel column and as high as the ruler, so the ruler
    // beside it starts where the track area below starts.
    m_toolRow->setFixedSize(panelWidth, rulerHeight);
    m_toolRow->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout(m_toolRow);
    tools->setContentsMargins(6, 1, 6, 1);
    tools->setSpacing(6);
    auto* addLayer = new QToolButton(m_toolRow);
    addLayer->setContentsMargins(0, 0, 0, 0);
    addLayer->setIcon(deferredIcon(QStringLiteral(":/Resources/add.png")));
    addLayer->setIconSize(QSize(18, 18));
    addLayer->setToolTip(tr("Add Content Layer"));
    addLayer->setFocusPolicy(Qt::StrongFocus);
    addLayer->setFixedSize(24, 24);
    connect(addLayer, &QToolButton::clicked, this,
            [hub] { hub->layerCommands().addContentLayer(); });
    m_frameWidthSlider = new QSlider(Qt::Horizontal, m_toolRow);
    m_frameWidthSlider->setRange(minimumCellWidth, maximumCellWidth);
    // The value is set long before valueChanged is connected. changeCellWidth uses the scroll
    // area, which does not exist yet at this point.
    m_frameWidthSlider->setValue(timelineCellWidth);
    m_frameWidthSlider->setSingleStep(1);
    m_frameWidthSlider->setPageStep(4);
    m_frameWidthSlider->setToolTip(tr("Adjust frame width"));
    tools->addWidget(addLayer);
    tools->addWidget(m_frameWidthSlider);

    m_scrubBar = new ATScrubBar(this);
    m_layerPanel = new ATLayerPanel(this);
    m_trackContent = new ATTrackContent(this);

    m_trackScroll = new QScrollArea(this);
    m_trackScroll->setWidget(m_trackContent);
    m_trackScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The inner vertical bar is hidden but still does the scrolling. The visible bar is a separate
    // widget, so that it stands beside the scroll area and leaves the viewport's width alone.
    m_trackScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_trackScroll->setContentsMargins(0, 0, 0, 0);
    m_trackScroll->setFrameShape(QFrame::NoFrame);

    m_verticalBar = new QScrollBar(Qt::Vertical, this);
    // The range stays empty until the inner bar announces its own through rangeChanged below.
    m_verticalBar->setRange(0, 0);

    // Fills the corner above the right-hand bar, beside the ruler.
    auto* corner = new QWidget(this);
    corner->setFixedSize(m_verticalBar->sizeHint().width(), rulerHeight);
    QPalette cornerPalette = corner->palette();
    cornerPalette.setBrush(QPalette::Window, QColor(28, 28, 28));
    corner->setPalette(cornerPalette);
    corner->setAutoFillBackground(true);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(m_toolRow, 0);
    top->addWidget(m_scrubBar, 1);
    top->addWidget(corner, 0);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(m_layerPanel, 0);
    bottom->addWidget(m_trackScroll, 1);
    bottom->addWidget(m_verticalBar, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(top, 0);
    column->addLayout(bottom, 1);

    m_trackContent->updateTrackExtent();

    QScrollBar* horizontal = m_trackScroll->horizontalScrollBar();
    QScrollBar* vertical = m_trackScroll->verticalScrollBar();
    connect(horizontal, &QScrollBar::valueChanged, this, [this](int value) {
        m_scrubBar->scrollX = value;
        m_scrubBar->update();
    });
    // The two vertical bars set each other. This ends after one round, because a scroll bar emits
    // valueChanged only when its value really changes.
    connect(m_verticalBar, &QScrollBar::valueChanged, this, [this, vertical](int value) {
        vertical->setValue(value);
        m_layerPanel->scrollY = value;
        m_layerPanel->update();
    });
    connect(vertical, &QScrollBar::rangeChanged, this, [this, vertical](int min, int max) {
        m_verticalBar->setRange(min, max);
        m_verticalBar->setPageStep(vertical->pageStep());
    });
    connect(vertical, &QScrollBar::valueChanged, this, [this](int value) {
        m_layerPanel->scrollY = value;
        m_layerPanel->update();
        m_verticalBar->setValue(value);
    });
    // A delta of 120 moves the rows by 30 pixels, and a positive delta scrolls up. Setting the
    // inner bar is enough, since its signal passes the value on to the panel and the visible bar.
    connect(m_layerPanel, &ATLayerPanel::wheelScrolled, this,
            [vertical](int delta) { vertical->setValue(vertical->value() - delta / 4); });
    // The scrub is finished first and the playhead read afterwards, so the clicked frame takes the
    // final position. A negative playhead is stored as frame 0.
    connect(m_scrubBar, &ATScrubBar::scrubEnded, this, [this, hub] {
        hub->timelineCells().finishScrub();
        m_trackContent->clickedFrame = std::max(hub->playback().playhead, 0);
        m_trackContent->update();
        m_scrubBar->update();
    });
    connect(m_layerPanel, &ATLayerPanel::visibilityToggled, this,
            [this] { m_trackContent->update(); });
    connect(m_layerPanel, &ATLayerPanel::activeLayerChanged, this, &AdvancedTimeline::updatePanes);
    connect(m_trackContent, &ATTrackContent::activeLayerChanged, this,
            &AdvancedTimeline::updatePanes);
    // The mute command may not be registered, and then there is nothing to follow. Otherwise the
    // panel repaints both when the action's properties change and when it is triggered.
    if (QAction* mute = Commands::instance()->find(QStringLiteral("mute"))) {
        const auto showMute = [this] { m_layerPanel->update(); };
        connect(mute, &QAction::changed, this, showMute);
        connect(mute, &QAction::triggered, this, showMute);
    }
    connect(m_trackContent, &ATTrackContent::frameSelected, this,
            [this] { m_trackContent->update(); });

    // From here on a slider move changes the shared cell width; all the panes that changeCellWidth
    // uses exist by now.
    connect(m_frameWidthSlider, &QSlider::valueChanged, this, &AdvancedTimeline::changeCellWidth);
    // The camera marker of the scrub bar follows the capture camera.
    StopMotionSession* session = StopMotionSession::instance();
    connect(session, &StopMotionSession::cameraAtChanged, this, &AdvancedTimeline::refresh);
    for (const auto shown :
         {&StopMotionSession::workspaceActiveChanged, &StopMotionSession::liveViewChanged})
        connect(session, shown, m_scrubBar, qOverload<>(&QWidget::update));
    updateHeights();
    // Edits say what they changed; the timeline rebuilds, scrolls and repaints itself.
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                // The parts are flags, so one notice can run several of these branches. The
                // rebuild comes first, because the scrolling after it needs a track extent that
                // matches the changed scene.
                if (change.parts & SceneChange::Timeline)
                    refresh();
                if (change.parts & SceneChange::ShowPlayhead)
                    ensureFrameVisible(Hub::instance()->playback().playhead);
                if (change.parts & SceneChange::FollowPlayhead)
                    followPlayhead();
                if (change.parts & SceneChange::TimelinePicture)
                    update();
            });
}

// During playback the view is not pulled back to the playhead, since followPlayhead scrolls to the
// displayed frame then. The heights come before the scroll so that the bar already has its new
// range.
void AdvancedTimeline::refresh() {
    const Hub* hub = Hub::instance();
    updateHeights();
    updateGeometryUpwards();
    if (!hub->playback().playing)
        ensureFrameVisible(hub->playback().playhead);
    m_trackContent->update();
    m_layerPanel->update();
    m_scrubBar->update();
}

void AdvancedTimeline::followPlayhead() {
    const Hub* hub = Hub::instance();
    // With no keys in the scene there is nothing to scroll to, but the panes are still repainted.
    if (hub->frames().getMaxKeyCount() > 0)
        ensureFrameVisible(hub->playback().playing ? hub->playback().displayedFrame
                                                   : hub->playback().playhead);
    m_trackContent->update();
    m_scrubBar->update();
}

// Keeps the cell's centre at least three cell widths from both edges, as far as the bar's range
// allows. With 16 pixel cells, frame 50 has its centre at 808. In a 400 pixel view scrolled to 0
// that is beyond 352, so the bar goes to 808 + 48 - 400 = 456. Frames already inside the margins
// do not move the view.
void AdvancedTimeline::ensureFrameVisible(int frame) {
    const int cw = timelineCellWidth;
    const int centre = frame * cw + cw / 2;
    const int margin = 3 * cw;
    QScrollBar* bar = m_trackScroll->horizontalScrollBar();
    const int value = bar->value();
    const int width = m_trackScroll->viewport()->width();
    if (centre < value + margin)
        bar->setValue(std::max(centre - margin, 0));
    else if (centre > value + width - margin)
        bar->setValue(std::min(centre + margin - width, bar->maximum()));
}

// Unlike refresh, this leaves the horizontal scroll alone, so expanding or folding a row does not
// make the view jump to the playhead.
void AdvancedTimeline::relayout() {
    updateHeights();
    updateGeometryUpwards();
    m_trackContent->update();
    m_layerPanel->update();
}

// Limits the widget's height to what its rows need, so it can be dragged smaller but not taller
// than its content. The limits are derived from the row count, which makes this necessary after
// any change to the rows.
void AdvancedTimeline::updateHeights() {
    m_trackContent->updateTrackExtent();
    setMinimumHeight(minimumSizeHint().height());
    setMaximumHeight(sizeHint().height());
    if (height() > maximumHeight())
        resize(width(), maximumHeight());
    // The Timeline need not be the direct parent, so the chain is walked up to the nearest one and
    // the search ends there. Its height policy is renewed only when it has both pages.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* timeline = qobject_cast<Timeline*>(ancestor)) {
            if (timeline->hasBothPages())
                timeline->updateHeightPolicy();
            break;
        }
    }
    m_layerPanel->update();
    m_scrubBar->update();
    clampVerticalScroll();
}

void AdvancedTimeline::updatePanes() {
    m_layerPanel->update();
    m_trackContent->update();
}

// Turns the layer's index into its uid before storing it. An index that is not valid is ignored,
// which also protects the array access below.
void AdvancedTimeline::setLayerExpanded(int layer, bool expanded) {
    const Hub* hub = Hub::instance();
    if (!hub->isValidLayer(layer))
        return;
    const quint64 uid = hub->layers[std::size_t(layer)].uid;
    if (expanded)
        m_expandedLayers.insert(uid);
    else
        m_expandedLayers.remove(uid);
    relayout();
}

void AdvancedTimeline::setSceneFxExpanded(bool expanded) {
    m_sceneFxExpanded = expanded;
    relayout();
}

void AdvancedTimeline::setSoundExpanded(bool expanded) {
    m_soundExpanded = expanded;
    relayout();
}

void AdvancedTimeline::setFxRowExpanded(const QString& key, bool expanded) {
    if (expanded)
        m_expandedFxRows.insert(key);
    else
        m_expandedFxRows.remove(key);
    relayout();
}

int AdvancedTimeline::clickedFrame() const {
    return m_trackContent->clickedFrame;
}

void AdvancedTimeline::setClickedFrame(int frame) {
    m_trackContent->clickedFrame = frame;
}

// The fallback height serves size hints that are asked for before the constructor has made the
// scroll area.
int AdvancedTimeline::horizontalBarHeight() const {
    return m_trackScroll ? m_trackScroll->horizontalScrollBar()->sizeHint().height() : 17;
}

// The height shows all the rows without vertical scrolling, plus the ruler and the horizontal bar.
// The width is just the current one, so the hint asks for no change there.
QSize AdvancedTimeline::sizeHint() const {
    return {width(),
            timelineRowHeight * timelineRowCount(this) + horizontalBarHeight() + rulerHeight};
}

QSize AdvancedTimeline::minimumSizeHint() const {
    return {200, horizontalBarHeight() + 50};
}

void AdvancedTimeline::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_trackContent->updateTrackExtent();
    m_scrubBar->update();
    m_layerPanel->update();
    clampVerticalScroll();
}

void AdvancedTimeline::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_trackContent->updateTrackExtent();
}

// The left edge is kept as a fractional frame, read before the width is overwritten. Scrolled to
// 328 with 16 pixel cells it is 20.5, and at 24 pixels the bar goes to 492. The track extent is
// updated in between, since a scroll bar cuts off values beyond its current maximum.
void AdvancedTimeline::changeCellWidth(int width) {
    QScrollBar* bar = m_trackScroll->horizontalScrollBar();
    const double leftFrame = timelineCellWidth > 0 ? double(bar->value()) / timelineCellWidth : 0.0;
    timelineCellWidth = std::clamp(width, minimumCellWidth, maximumCellWidth);
    m_trackContent->updateTrackExtent();
    bar->setValue(int(std::lround(timelineCellWidth * leftFrame)));
    m_trackContent->update();
    m_layerPanel->update();
    m_scrubBar->update();
    updateGeometry();
}

// Correcting the inner bar is enough, because its valueChanged signal brings the layer panel and
// the visible bar along.
void AdvancedTimeline::clampVerticalScroll() {
    QScrollBar* vertical = m_trackScroll->verticalScrollBar();
    if (vertical->value() > vertical->maximum())
        vertical->setValue(vertical->maximum());
}

// updateGeometry tells just the layout directly above a widget. Walking up to the window makes the
// outer layouts ask for the new size hints too.
void AdvancedTimeline::updateGeometryUpwards() {
    for (QWidget* widget = this; widget; widget = widget->parentWidget())
        widget->updateGeometry();
}
