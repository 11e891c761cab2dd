/*
 * Keeps the selected path's timing curve, step count, width and colour in step with the controls,
 * and walks through its step marks during playback. An edit is stored in m_working, passed on to
 * the host and then announced with pathsChanged, on which MotionPathViewport rebuilds the drawn
 * geometry. In playback the worker thread emits nextFrame, onNextFrame moves the current step on
 * the GUI thread, and tickHandled lets the thread time the next one. Code that fills the controls
 * blocks their signals or sets a flag, so that loading a path is not taken for an edit.
 */
#include "stopmotion/paths/MotionPathPanel.h"

#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/frames/Interpolation.h"
#include "core/frames/SpeedCurves.h"
#include "model/FillPaintData.h"
#include "model/GradientData.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/paths/GraphWidget.h"
#include "stopmotion/paths/MotionPathPlaybackExecutor.h"
#include "widgets/DeferredIcon.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace {

// The six path tools in toggle order.
constexpr std::array<const char*, 6> pathToolIds{
    "stopmotion_path_bypass", "stopmotion_path_move", "stopmotion_path",
    "stopmotion_path_line",   "stopmotion_path_rect", "stopmotion_path_circle"};

// Callers test the result for null before they use it, and i must be below pathToolIds.size().
QAction* pathToolAction(std::size_t i) {
    return Commands::instance()->find(QString::fromLatin1(pathToolIds[i]));
}

QLabel* rightLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

SliderEdit* integerEdit(double min, double max, double value, QWidget* parent) {
    auto* edit = new SliderEdit(parent);
    edit->useIntegerInput();
    edit->setRange(min, max);
    edit->setStep(1);
    edit->setDefaultValue(value);
    edit->setValue(value);
    return edit;
}

// Compares knot by knot with a tolerance per coordinate: 250.4 and 251 match, 250 and 251 do not.
// Curves of different length never match.
bool sameCurve(const QList<QPointF>& a, const QList<QPointF>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 0.75 || std::abs(a[i].y() - b[i].y()) > 0.75)
            return false;
    }
    return true;
}

} // namespace

MotionPathPanel::MotionPathPanel(QWidget* parent)
    : QWidget(parent)
    , m_host(StopMotionHost::instance())
    , m_thread(new MotionPathPlaybackExecutor(this)) {
    setObjectName(QStringLiteral("MotionPathPanel"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);

    m_toolsRow = new QWidget(this);
    m_toolsRow->setObjectName(QStringLiteral("MotionPathTools"));
    m_toolsRow->setMinimumHeight(36);
    m_toolsRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* tools = new QHBoxLayout(m_toolsRow);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(4);
    // Two stretches with nothing between them yet: ensureToolToggle inserts the toggle at index 1,
    // between the two, which centres it.
    tools->addStretch();
    tools->addStretch();
    layout->addWidget(m_toolsRow);

    m_graphFrame = new QFrame(this);
    m_graphFrame->setObjectName(QStringLiteral("GraphAreaFrame"));
    m_graphFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* frameLayout = new QHBoxLayout(m_graphFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    m_graph = new GraphWidget(m_graphFrame);
    m_graph->setRanges(1000, 1000);
    m_graph->setPoints(m_default.interpPoints);
    frameLayout->addWidget(m_graph);
    layout->addWidget(m_graphFrame, 1);
    // Stays hidden, like the playback row, until setEditingShown is called for a path that has
    // steps.
    m_graphFrame->hide();

    m_playbackRow = new QWidget(this);
    auto* playback = new QHBoxLayout(m_playbackRow);
    playback->setContentsMargins(0, 0, 0, 0);
    playback->setSpacing(4);
    auto* bar = new QToolBar(m_playbackRow);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setFixedHeight(28);
    bar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    const auto action = [bar](const char* icon, const QString& text, const QString& tip) {
        QAction* a = bar->addAction(deferredIcon(QString::fromLatin1(icon)), text);
        a->setToolTip(tip);
        return a;
    };
    m_play = action(":/Resources/play.svg", tr("Play"), tr("Play path"));
    m_playReverse =
        action(":/Resources/playreverse.svg", tr("Play Reverse"), tr("Play path in reverse"));
    m_loop = action(":/Resources/loop.svg", tr("Loop"), tr("Loop path"));
    m_stop = action(":/Resources/stop.svg", tr("Stop"), tr("Stop path playback"));
    playback->addWidget(bar);
    m_presets = new QComboBox(m_playbackRow);
    m_presets->setFocusPolicy(Qt::StrongFocus);
    m_presets->setToolTip(tr("Tween preset for path timing"));
    m_presets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_presets->setMinimumContentsLength(10);
    fillPathTimingPresetCombo(m_presets);
    m_presets->setCurrentIndex(m_presets->findData(int(Linear)));
    playback->addWidget(m_presets, 1);
    layout->addWidget(m_playbackRow);
    m_playbackRow->hide();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->setColumnStretch(1, 100);
    m_steps = integerEdit(0, 150, 10, this);
    m_steps->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_width = integerEdit(1, 6, 2, this);
    m_colorButton = new QPushButton(this);
    m_colorButton->setIconSize(QSize(30, 20));
    grid->addWidget(rightLabel(tr("Steps: "), this), 0, 0);
    grid->addWidget(m_steps, 0, 1, 1, 3);
    grid->addWidget(rightLabel(tr("Width: "), this), 1, 0);
    grid->addWidget(m_width, 1, 1);
    grid->addWidget(rightLabel(tr("Color: "), this), 1, 2);
    grid->addWidget(m_colorButton, 1, 3);
    layout->addLayout(grid);
    refillColorButton();

    // The controls are connected only after they have been filled, so the starting values above do
    // not run the slots and write to the host's selected path.
    connect(m_steps, &SliderEdit::valueChanged, this, &MotionPathPanel::onStepsChanged);
    connect(m_width, &SliderEdit::valueChanged, this, &MotionPathPanel::onWidthChanged);
    connect(m_colorButton, &QPushButton::clicked, this, &MotionPathPanel::setColor);
    connect(m_play, &QAction::triggered, this, [this] { startPlayback(false, false); });
    connect(m_playReverse, &QAction::triggered, this, [this] { startPlayback(true, false); });
    // Passes the stored direction back so that starting a loop leaves m_reverse as it was.
    connect(m_loop, &QAction::triggered, this, [this] { startPlayback(m_reverse, true); });
    connect(m_stop, &QAction::triggered, this, &MotionPathPanel::onStop);
    connect(m_presets, &QComboBox::currentIndexChanged, this,
            &MotionPathPanel::onTweenPresetChanged);
    connect(m_graph, &GraphWidget::controlPointChanged, this, &MotionPathPanel::onCurveChanged);
    // A knot removed inside the curve changes it as much as a moved one.
    connect(m_graph, &GraphWidget::controlPointRemoved, this, [this] { onCurveChanged(false); });
    // The signal is emitted on the worker thread; queuing it makes onNextFrame run on the GUI
    // thread, where widgets and the host may be touched.
    connect(m_thread, &MotionPathPlaybackExecutor::nextFrame, this, &MotionPathPanel::onNextFrame,
            Qt::QueuedConnection);
    // The default connection queues here as well, because the emitting thread is not the one the
    // panel lives in.
    connect(m_thread, &MotionPathPlaybackExecutor::playbackAborted, this,
            &MotionPathPanel::stopPlayback);
    connect(m_host, &StopMotionHost::newPathSelected, this, &MotionPathPanel::onPathSelectedSignal);
}

MotionPathPanel::~MotionPathPanel() {
    if (!m_thread->isRunning())
        return;
    // The thread never waits on the GUI thread once aborted, so this returns.
    m_thread->requestAbort();
    m_thread->wait();
    // Called directly because a queued playbackAborted is no longer delivered once this object is
    // destroyed; it puts the live view back and clears the host's playback flag.
    stopPlayback();
}

QWidget* MotionPathPanel::graphFrame() const {
    return m_graphFrame;
}

bool MotionPathPanel::isPlaybackThreadRunning() const {
    return m_thread->isRunning();
}

void MotionPathPanel::refillColorButton() {
    QPixmap swatch(30, 20);
    swatch.fill(m_color);
    m_colorButton->setIcon(QIcon(swatch));
}

void MotionPathPanel::setEditingShown(bool shown) {
    m_graphFrame->setVisible(shown);
    m_playbackRow->setVisible(shown);
}

// The host is updated before the signal, since listeners read the paths back from it. The range
// allows 0 steps, and then the curve and the playback row are hidden, as there is nothing to time.
void MotionPathPanel::onStepsChanged(double value) {
    const int n = int(std::lround(value));
    m_working.stepCount = n;
    m_host->setSelectedPathStepCount(n);
    setEditingShown(n > 0);
    emit m_host->pathsChanged();
}

void MotionPathPanel::onWidthChanged(double value) {
    const int n = int(std::lround(value));
    m_working.width = n;
    m_host->setSelectedPathWidth(n);
    emit m_host->pathsChanged();
}

void MotionPathPanel::setColor() {
    // Created on first use and then reused, so primaryColorChanged is connected once and a choice
    // arrives once.
    if (!m_picker) {
        m_picker = new ColorPickerPopup(this);
        m_picker->setModeOptions({false, false, false, false, 0});
        connect(m_picker, &ColorPickerPopup::primaryColorChanged, this,
                &MotionPathPanel::onColorChosen);
    }
    FillPaintData paint;
    paint.paint = GradientData::fromColor(m_color);
    m_picker->setFillPaint(paint);
    m_picker->showAt(m_colorButton->mapToGlobal(QPoint(0, m_colorButton->height() + 4)));
}

void MotionPathPanel::onColorChosen(QColor color) {
    // Path colours are kept opaque, whatever alpha the picker delivers.
    color.setAlpha(255);
    m_color = color;
    refillColorButton();
    m_working.color = color;
    m_host->setSelectedPathColor(color);
    emit m_host->pathsChanged();
}

// Takes the whole curve from the graph on each change. The host is told whether the drag is still
// going on, so it can tell intermediate curves from the final one.
void MotionPathPanel::onCurveChanged(bool isDragging) {
    const QList<QPointF> curve = m_graph->points();
    m_working.setInterpPoints(curve);
    m_host->setSelectedPathInterpPoints(curve, isDragging);
    emit m_host->pathsChanged();
    // A hand-edited curve no longer belongs to a preset, so the entry with data -1 is chosen. The
    // blocker keeps this from coming back as a preset picked by the user.
    if (!m_suppressPresetReset) {
        const QSignalBlocker block(m_presets);
        m_presets->setCurrentIndex(m_presets->findData(-1));
    }
    if (!isDragging)
        m_graph->clearFocus();
}

// If setPoints makes the graph report a change, onCurveChanged would replace the chosen preset
// with the -1 entry; the flag prevents that for signals delivered during the call.
void MotionPathPanel::loadCurve(const QList<QPointF>& curve) {
    m_suppressPresetReset = true;
    m_graph->setPoints(curve);
    m_suppressPresetReset = false;
}

// Replaces the curve with the preset's. Index -1 means the combo box has no current entry, and an
// entry with negative data stands for no preset, so both leave the curve alone.
void MotionPathPanel::onTweenPresetChanged(int index) {
    if (index < 0)
        return;
    const int preset = m_presets->itemData(index).toInt();
    if (preset < 0 || !isPathTimingPreset(preset))
        return;
    const QList<QPointF> curve = timingCurveForPreset(preset);
    m_working.setInterpPoints(curve);
    loadCurve(curve);
    // Without a selected path the curve changes only in the working copy and the graph.
    if (m_host->selectedPath >= 0) {
        m_host->setSelectedPathInterpPoints(curve, false);
        emit m_host->pathsChanged();
    }
    m_graph->clearFocus();
}

void MotionPathPanel::selectPresetForCurve(const QList<QPointF>& curve) {
    // Without the blocker, setCurrentIndex would run onTweenPresetChanged, which would overwrite a
    // nearly matching curve with the preset's exact points. The first match in combo order wins.
    const QSignalBlocker block(m_presets);
    for (int i = 0; i < m_presets->count(); ++i) {
        const int preset = m_presets->itemData(i).toInt();
        if (isPathTimingPreset(preset) && sameCurve(timingCurveForPreset(preset), curve)) {
            m_presets->setCurrentIndex(i);
            return;
        }
    }
    m_presets->setCurrentIndex(m_presets->findData(-1));
}

// Loads the path at index into the controls. An index out of range, such as -1, loads m_default
// instead, hides the curve and playback rows and leaves the colour swatch as it was.
void MotionPathPanel::onPathSelectedSignal(int index) {
    // Runs before m_working is replaced, so the reset to step 0 goes to the old working copy and
    // not to the one loaded below.
    stopPlayback();
    const std::vector<MotionPath>& paths = m_host->paths();
    const bool valid = index >= 0 && index < int(paths.size());
    m_working = valid ? paths[std::size_t(index)] : m_default;
    if (valid) {
        m_color = m_working.color;
        refillColorButton();
    }
    setEditingShown(valid && m_working.stepCount >= 1);
    loadCurve(m_working.interpPoints);
    selectPresetForCurve(m_working.interpPoints);
    {
        // Blocked so that loading the values does not send them back to the host as edits.
        // onStepsChanged is skipped too, which is why the editing rows are shown or hidden
        // explicitly above.
        const QSignalBlocker blockSteps(m_steps);
        const QSignalBlocker blockWidth(m_width);
        m_steps->setValue(m_working.stepCount);
        m_width->setValue(m_working.width);
    }
    m_graph->clearFocus();
}

// Sets both copies together: onNextFrame counts from the working copy, while the viewport draws
// from the host's paths.
void MotionPathPanel::setStep(int step) {
    m_working.currentStep = step;
    m_host->setCurrentStep(step);
}

void MotionPathPanel::startPlayback(bool reverse, bool loop) {
    m_reverse = reverse;
    // The live view setting is saved only on the first start. Pressing Play again during playback
    // would otherwise save the hidden state and lose the user's setting.
    if (!m_liveViewHidden) {
        m_savedLiveView = m_host->showLiveView;
        m_host->setShowLiveView(false);
        m_liveViewHidden = true;
    }
    m_loopOn = loop;
    const int fps = int(std::lround(m_host->framesPerSecond));
    // Rates that round below 2 become 1, so 0.4 plays at 1 and 24.97 at 25.
    m_thread->framesPerSecond = fps < 2 ? 1 : fps;
    // Reverse starts on the last step, 9 of 10, while a loop starts at 0. With no steps reverse
    // starts at -1, which the first tick treats as the end.
    setStep(reverse && !loop ? m_working.stepCount - 1 : 0);
    m_host->pathPlaybackRunning = true;
    if (loop)
        emit m_host->pathsChanged();
    // A thread that is already running is kept: it carries on from the step and direction set
    // above and picks up a new rate at its next measurement.
    if (!m_thread->isRunning())
        m_thread->start();
    if (!loop)
        emit m_host->pathsChanged();
}

void MotionPathPanel::onStop() {
    // Restored at once rather than when the thread ends; clearing the flag keeps the later
    // stopPlayback from restoring it a second time.
    if (m_liveViewHidden) {
        m_host->setShowLiveView(m_savedLiveView);
        m_liveViewHidden = false;
    }
    // Only a running thread is aborted. run() clears abortRequested as it ends, so a request made
    // while idle would stay set and end the next playback at once.
    if (m_thread->isRunning())
        m_thread->requestAbort();
    m_loopOn = false;
    m_host->pathPlaybackRunning = false;
    setStep(0);
    emit m_host->pathsChanged();
}

// The natural end of a playback that does not loop. The live view is not restored here but in
// stopPlayback, which runs when the thread reports playbackAborted.
void MotionPathPanel::endPlayback() {
    setStep(0);
    m_host->pathPlaybackRunning = false;
    m_loopOn = false;
    m_thread->requestAbort();
    emit m_host->pathsChanged();
}

// Takes one step per tick; both arguments go unused because the thread does the pacing. A path
// that keeps playing must reach tickHandled, or the thread waits until it is aborted.
void MotionPathPanel::onNextFrame(int, qint64) {
    const int a = m_working.currentStep;
    // Read anew on each tick, so a changed step count counts at once: at step 8, lowering it to 5
    // sends a loop back to 0 and ends a forward run.
    const int n = m_working.stepCount;
    int next = 0;
    // Looping is tested before the direction, so it runs forwards: with 10 steps, 9 is followed by
    // 0.
    if (m_loopOn) {
        next = a < n - 1 ? a + 1 : 0;
    } else if (m_reverse) {
        // Step 0 has been shown for its full time when this tick arrives, so the run ends here and
        // not on reaching 0.
        if (a <= 0) {
            endPlayback();
            return;
        }
        next = a - 1;
    } else if (a < n - 1) {
        next = a + 1;
    } else {
        // No tickHandled is needed on this way out, since requestAbort also releases the waiting
        // thread.
        endPlayback();
        return;
    }
    setStep(next);
    emit m_host->pathsChanged();
    m_thread->tickHandled();
}

// Resets the playback state and restores the live view if it is hidden. It may run more than once
// for one playback, which the m_liveViewHidden test allows for.
void MotionPathPanel::stopPlayback() {
    m_host->pathPlaybackRunning = false;
    emit m_host->pathsChanged();
    m_loopOn = false;
    if (m_liveViewHidden) {
        m_host->setShowLiveView(m_savedLiveView);
        m_liveViewHidden = false;
    }
    setStep(0);
}

void MotionPathPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ensureToolToggle();
    // With more than one panel, the host refers to the graph of the one shown last.
    m_host->timingGraph = m_graph;
}

// Builds the toggle once; later calls return at the first test, so showEvent can call this each
// time.
void MotionPathPanel::ensureToolToggle() {
    auto* row = qobject_cast<QHBoxLayout*>(m_toolsRow->layout());
    if (m_toolToggle || !row)
        return;
    m_toolToggle = new SegmentedToggle(m_toolsRow);
    m_toolToggle->setObjectName(QStringLiteral("MotionPathToolsToggle"));
    m_toolToggle->setSegmentCount(int(pathToolIds.size()));
    m_toolToggle->setEqualSegmentWidths(true);
    m_toolToggle->setIconSize(QSize(22, 22));
    m_toolToggle->setHorizontalPadding(12);
    m_toolToggle->setVerticalPadding(6);
    m_toolToggle->setAccessibleName(tr("Timing path tools"));
    m_toolToggle->setToolTip(tr("Timing path tools"));
    m_toolToggle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < pathToolIds.size(); ++i) {
        // A missing action leaves its segment without an icon, but segment numbers still match
        // pathToolIds, on which both directions of the sync rely.
        if (QAction* action = pathToolAction(i)) {
            m_toolToggle->setSegmentIcon(int(i), action->icon());
            connect(action, &QAction::changed, this, &MotionPathPanel::syncToolToggle);
        }
    }
    row->insertWidget(1, m_toolToggle);
    connect(m_toolToggle, &SegmentedToggle::currentIndexChanged, this, [this](int index) {
        if (index < 0 || index >= int(pathToolIds.size()))
            return;
        QAction* action = pathToolAction(std::size_t(index));
        if (!action)
            return;
        if (!action->toolTip().isEmpty())
            m_toolToggle->setToolTip(action->toolTip());
        // A tool that is already checked is not triggered again, so choosing its segment has no
        // further effect.
        if (!action->isChecked())
            action->trigger();
    });
    syncToolToggle();
}

// Copies the actions' state to the toggle, which is enabled as soon as one action is. If no action
// is checked, the current segment stays.
void MotionPathPanel::syncToolToggle() {
    if (!m_toolToggle)
        return;
    bool enabled = false;
    for (std::size_t i = 0; i < pathToolIds.size(); ++i) {
        QAction* action = pathToolAction(i);
        if (!action)
            continue;
        enabled = enabled || action->isEnabled();
        if (action->isChecked()) {
            // Keeps the new index from running the handler that triggers actions, so the sync goes
            // one way only.
            const QSignalBlocker block(m_toolToggle);
            m_toolToggle->setCurrentIndex(int(i));
            if (!action->toolTip().isEmpty())
                m_toolToggle->setToolTip(action->toolTip());
        }
    }
    m_toolToggle->setEnabled(enabled);
}
