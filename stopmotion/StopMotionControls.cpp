/*
 * Builds the capture bar and links its widgets to the capture engine and the session. Presses and
 * commands go to the engine after the session has been asked to ensure the capture folder, and the
 * engine's signals and timers come back to set the button's text and checked state. In time-lapse
 * mode the capture button is checkable and its checked state stands for a running series;
 * otherwise it is a plain push button. The onion slider and the session's line-up opacity follow
 * each other, with a guard against echoes.
 */
#include "stopmotion/StopMotionControls.h"

#include "core/Commands.h"
#include "core/SceneNotices.h"
#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionSession.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

// The button takes its icon, tooltip, enabled and checked state from the shared command, so it
// needs no connection of its own. It refuses focus so that a click does not take the keyboard away
// from the widget that has it.
QToolButton* commandButton(QWidget* parent, const char* id, QSize iconSize) {
    auto* button = new QToolButton(parent);
    // A command that is missing leaves its button empty but in its place.
    if (QAction* command = Commands::instance()->find(QString::fromLatin1(id)))
        button->setDefaultAction(command);
    button->setIconSize(iconSize);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

StopMotionControls::StopMotionControls(QWidget* parent)
    : QWidget(parent)
    , m_stopMotion(StopMotion::instance()) {
    setObjectName(QStringLiteral("StopMotionControls"));
    setFixedHeight(25);
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(tr("Stop Motion controls"));
    setAccessibleDescription(tr("Capture, live-view onion, and preview quality controls."));

    m_captureButton = new QPushButton(this);
    m_captureButton->setObjectName(QStringLiteral("StopMotionCaptureButton"));
    m_captureButton->setIcon(QIcon(QStringLiteral(":/Resources/camera.svg")));
    m_captureButton->setIconSize(QSize(20, 20));
    m_captureButton->setToolTip(tr("Capture the current live view / camera frame"));
    m_captureButton->setFocusPolicy(Qt::NoFocus);

    StopMotionSession* session = StopMotionSession::instance();
    m_onionSlider = new QSlider(Qt::Horizontal, this);
    m_onionSlider->setObjectName(QStringLiteral("StopMotionOnionSlider"));
    m_onionSlider->setRange(0, 100);
    m_onionSlider->setValue(int(session->lineUpOpacity() * 100));
    m_onionSlider->setFixedWidth(100);
    m_onionSlider->setToolTip(
        tr("Previous capture opacity over live view (higher = stronger onion)"));
    m_onionSlider->setFocusPolicy(Qt::NoFocus);

    // The three groups share one cell, so the middle one stays centred on
    // the bar whatever the sides hold.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* left = new QHBoxLayout;
    auto* centre = new QHBoxLayout;
    auto* right = new QHBoxLayout;
    for (QHBoxLayout* group : {left, centre, right})
        group->setContentsMargins(0, 0, 0, 0);
    grid->addLayout(left, 0, 0, Qt::AlignLeft);
    grid->addLayout(centre, 0, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    grid->addLayout(right, 0, 0, Qt::AlignRight);

    left->addWidget(commandButton(this, "reset_viewer", QSize(28, 20)));
    for (const char* id :
         {"rule_of_thirds", "show_overlays", "stopmotion_flip_h", "stopmotion_difference"})
        left->addWidget(commandButton(this, id, QSize(26, 25)));
    left->addSpacing(8);
    left->addWidget(commandButton(this, "mute", QSize(20, 20)));
    for (const char* id : {"first_frame", "play", "short_play", "last_frame", "loop"})
        centre->addWidget(commandButton(this, id, QSize(20, 20)));
    centre->addSpacing(12);
    centre->addWidget(m_captureButton);
    right->addStretch();
    right->addWidget(m_onionSlider, 1);
    right->addSpacing(8);
    // These three are kept as members because showDslrButtons sets their visibility later; the
    // other command buttons are left to their parent.
    m_focusButton = commandButton(this, "stopmotion_focus", QSize(20, 20));
    m_pickFocusButton = commandButton(this, "stopmotion_pick_focus", QSize(20, 20));
    m_highQualityButton = commandButton(this, "stopmotion_high_quality", QSize(20, 20));
    for (QToolButton* button : {m_focusButton, m_pickFocusButton, m_highQualityButton})
        right->addWidget(button);

    // Connected only after the slider got its first value, so building the bar does not write an
    // opacity back to the session.
    connect(m_onionSlider, &QSlider::valueChanged, this,
            &StopMotionControls::onOnionOpacitySliderChanged);
    connect(session, &StopMotionSession::lineUpOpacityChanged, this, [this](double opacity) {
        // Rounding matters because a product can fall just short of the whole number: 0.29 * 100
        // is slightly below 29 in floating point, and cutting it off would move the slider to 28.
        const int value = int(std::lround(opacity * 100));
        if (m_onionSlider->value() != value) {
            // Without the blocker, setValue would run onOnionOpacitySliderChanged and send the
            // rounded value back to the session, replacing the finer one it had just announced.
            const QSignalBlocker blocker(m_onionSlider);
            m_onionSlider->setValue(value);
        }
        tellPictureChanged();
    });
    connect(m_captureButton, &QPushButton::clicked, this,
            &StopMotionControls::onCaptureButtonClicked);
    // Both timers belong to the engine, and the bar only listens: one refreshes the countdown
    // text, the other marks the moment of a time-lapse shot.
    connect(&m_stopMotion->intervalCountdownTimer, &QTimer::timeout, this,
            &StopMotionControls::onIntervalCountDownTimeout);
    connect(&m_stopMotion->intervalCaptureTimer, &QTimer::timeout, this,
            &StopMotionControls::onIntervalCaptureTimerTimeout);
    connect(m_stopMotion, &StopMotion::intervalToggled, this,
            &StopMotionControls::onIntervalToggled);
    connect(m_stopMotion, &StopMotion::intervalStarted, this,
            &StopMotionControls::onIntervalStarted);
    connect(m_stopMotion, &StopMotion::intervalStopped, this,
            &StopMotionControls::onIntervalStopped);
    connect(m_stopMotion, &StopMotion::newCameraSelected, this,
            &StopMotionControls::onNewCameraSelected);
    showDslrButtons(Canon::instance().connectionOpen);
}

// Only the two focus buttons depend on the DSLR; the high-quality button is shown in either case.
void StopMotionControls::showDslrButtons(bool on) {
    m_focusButton->setVisible(on);
    m_pickFocusButton->setVisible(on);
    m_highQualityButton->setVisible(true);
}

// The command does not click the button, so in time-lapse mode the checked state is flipped here
// by hand. An unchecked button means no series is running: it becomes checked and the series
// starts; the next call unchecks it and stops the series.
void StopMotionControls::triggerCapture() {
    StopMotionSession* session = StopMotionSession::instance();
    if (m_stopMotion->intervalMode) {
        const bool start = !m_captureButton->isChecked();
        {
            const QSignalBlocker blocker(m_captureButton);
            m_captureButton->setChecked(start);
        }
        session->ensureCaptureFolder();
        if (start)
            m_stopMotion->startInterval();
        else
            m_stopMotion->stopInterval();
        return;
    }
    // The folder is settled before the engine shoots, since the shot's files go there.
    session->ensureCaptureFolder();
    m_stopMotion->capture();
}

// The slider's 0..100 becomes an opacity of 0..1: 45 gives 0.45.
void StopMotionControls::onOnionOpacitySliderChanged(int value) {
    StopMotionSession::instance()->setLineUpOpacity(value / 100.0);
    tellPictureChanged();
}

// Qt toggles a checkable button before it emits clicked, so the argument is already the new state:
// true asks for a start, false for a stop. A plain button always passes false, which is why the
// mode is tested first.
void StopMotionControls::onCaptureButtonClicked(bool on) {
    StopMotionSession::instance()->ensureCaptureFolder();
    if (!m_stopMotion->intervalMode)
        m_stopMotion->capture();
    else if (on)
        m_stopMotion->startInterval();
    else
        m_stopMotion->stopInterval();
}

void StopMotionControls::onIntervalCaptureTimerTimeout() {
    // While live view runs the engine shoots on this timer itself.
    if (m_stopMotion->liveViewState >= 1)
        return;
    // With live view off, a tick in time-lapse mode ends the series instead of taking a shot.
    StopMotionSession::instance()->ensureCaptureFolder();
    if (m_stopMotion->intervalMode)
        m_stopMotion->stopInterval();
    else
        m_stopMotion->capture();
}

void StopMotionControls::onIntervalCountDownTimeout() {
    const QTimer& timer = m_stopMotion->intervalCaptureTimer;
    // Whole seconds are cut off and one is added, so the last second still reads 1: 9400 ms left
    // shows 10 and 300 ms shows 1. An idle timer shows 0.
    const int seconds = timer.isActive() ? timer.remainingTime() / 1000 + 1 : 0;
    m_captureButton->setText(QString::number(seconds));
}

void StopMotionControls::onIntervalToggled(bool on) {
    // Only a checkable button can hold the "series running" state, so this must happen before
    // setChecked can have any effect.
    m_captureButton->setCheckable(on);
    m_captureButton->setText(on ? tr("Start Capturing") : QString());
}

void StopMotionControls::onIntervalStarted() {
    // The text stays until the first countdown tick replaces it with the seconds left.
    m_captureButton->setText(tr("Stop Capturing"));
    // Sets the state again for a series started by other means than the button; the blocker keeps
    // the change from being signalled as a user's toggle.
    const QSignalBlocker blocker(m_captureButton);
    m_captureButton->setChecked(true);
}

void StopMotionControls::onIntervalStopped() {
    m_captureButton->setText(tr("Start Capturing"));
    const QSignalBlocker blocker(m_captureButton);
    m_captureButton->setChecked(false);
}

void StopMotionControls::onNewCameraSelected(int index, bool useWebcam) {
    // The focus buttons need a chosen camera, which must be a DSLR, and an open connection to it;
    // an index below 1 hides them.
    showDslrButtons(index >= 1 && !useWebcam && Canon::instance().connectionOpen);
}

void StopMotionControls::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The state is read afresh on each show, so the buttons fit the present connection and camera
    // kind.
    showDslrButtons(Canon::instance().connectionOpen && !m_stopMotion->webcamMode);
}

void StopMotionControls::hideEvent(QHideEvent* event) {
    // Leaving the bar ends a running time lapse.
    if (m_stopMotion->intervalRunning && m_captureButton->isChecked()) {
        // Unchecking by code emits no clicked signal, so the engine has to be told separately
        // below.
        m_captureButton->setChecked(false);
        StopMotionSession::instance()->ensureCaptureFolder();
        if (m_stopMotion->intervalMode)
            m_stopMotion->stopInterval();
        else
            m_stopMotion->capture();
    }
    QWidget::hideEvent(event);
}
