/*
 * Builds the two-page motion window, keeps its controls in step with the shared motion service and
 * takes the next typed key as an input for blink or an expression. While the panel is visible, a
 * state change runs the full refresh() and a live tick only its last step, refreshCameraWindow().
 * armKeyCapture() hooks the panel into the application's events; eventFilter() then stores a plain
 * key through the binding editor and disarms. isCapturingKey() also stands for whether that hook
 * is installed, so the capture fields and the filter have to change together.
 */
#include "motion/MotionPanel.h"

#include "audio/AudioInput.h"
#include "core/Hub.h"
#include "geometry/Utilities.h"
#include "motion/MotionCaptureWindow.h"
#include "motion/MotionLibraryPage.h"
#include "motion/MotionPanelWidgets.h"
#include "motion/MotionService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace motionpanel;

MotionPanel::MotionPanel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MotionPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(tr("Motion"));
    setMinimumSize(300, 320);
    // Labels and tooltips are parallel arrays of 15: entry i of both describes the same part, so
    // reorder or extend them together.
    m_partLabels = {tr("Head"),          tr("Lower torso"), tr("Left upper arm"),
                    tr("Left forearm"),  tr("Left hand"),   tr("Right upper arm"),
                    tr("Right forearm"), tr("Right hand"),  tr("Left thigh"),
                    tr("Left shin"),     tr("Left foot"),   tr("Right thigh"),
                    tr("Right shin"),    tr("Right foot"),  tr("Upper torso")};
    m_partTooltips = {
        tr("Head tilt, from the line between the ears"),
        tr("The lower back, from the hips to the middle of the spine. On its own, this bone "
           "carries the whole back."),
        tr("Left upper arm, from shoulder to elbow"),
        tr("Left forearm, from elbow to wrist"),
        tr("Left hand, from wrist to fingertip"),
        tr("Right upper arm, from shoulder to elbow"),
        tr("Right forearm, from elbow to wrist"),
        tr("Right hand, from wrist to fingertip"),
        tr("Left thigh"),
        tr("Left shin"),
        tr("Left foot"),
        tr("Right thigh"),
        tr("Right shin"),
        tr("Right foot"),
        tr("The upper back, from the middle of the spine to the shoulders. On its own, this "
           "bone carries the whole back.")};

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    outer->setSpacing(6);
    auto* selector = new QHBoxLayout;
    selector->setSpacing(4);
    m_cameraPageButton = makeTransportButton(this, tr("Camera"), QStringLiteral("MotionTransport"));
    m_cameraPageButton->setToolTip(tr("Drive the figure from the camera, a controller, or keys."));
    m_cameraPageButton->setProperty("motionPage", 0);
    m_cameraPageButton->setChecked(true);
    m_libraryPageButton =
        makeTransportButton(this, tr("Library"), QStringLiteral("MotionTransport"));
    m_libraryPageButton->setToolTip(tr("Built-in poses and actions."));
    m_libraryPageButton->setProperty("motionPage", 1);
    connect(m_cameraPageButton, &QToolButton::clicked, this, [this] { showPage(0); });
    connect(m_libraryPageButton, &QToolButton::clicked, this, [this] { showPage(1); });
    selector->addWidget(m_cameraPageButton);
    selector->addWidget(m_libraryPageButton);
    outer->addLayout(selector);

    m_pages = new QStackedWidget(this);
    auto* cameraPage = new QWidget(m_pages);
    auto* page = new QVBoxLayout(cameraPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);
    buildCameraPage(page);
    // The order of adding sets the stack index: camera first is 0 and library second is 1, the
    // numbers showPage() expects.
    m_pages->addWidget(cameraPage);
    m_libraryPage = new MotionLibraryPage(m_pages);
    m_pages->addWidget(m_libraryPage);
    outer->addWidget(m_pages, 1);
    connect(m_libraryPage, &MotionLibraryPage::captureRequested, this, &MotionPanel::captureAction);
    connect(&motion().timelineActions(), &TimelineActions::capturedActionsChanged, m_libraryPage,
            &MotionLibraryPage::reloadLibrary);

    MotionService& service = motion();
    // A hidden panel skips this work, so its controls can be out of date until the next refresh().
    connect(&service, &MotionService::motionStateChanged, this, [this] {
        if (isVisible())
            refresh();
    });
    connect(&service, &MotionService::liveMotionTicked, this, [this] {
        if (isVisible())
            refreshCameraWindow();
    });
    // Microphones plugged in or out while the program runs.
    connect(systemMediaDevices(), &QMediaDevices::audioInputsChanged, this,
            &MotionPanel::refreshMicrophones);
    // The signal above reports only later changes, so the list needs this first fill.
    refreshMicrophones();
    refresh();
}

// Automatic mapping runs first so that the rows below read bindings that already include its
// result. m_updating is set just while the controls are being filled from the motion state, and is
// cleared before the camera window is refreshed.
void MotionPanel::refresh() {
    motion().autoMapSelectedFigure();
    m_updating = true;
    refreshCameraStatus();
    refreshCameraControls();
    refreshFaceRows();
    refreshPartRows();
    rebuildExpressionRows();
    refreshTurnNodSpeedRows();
    rebuildSegmentChoices();
    m_updating = false;
    refreshCameraWindow();
}

void MotionPanel::showPage(int page) {
    // Out-of-range pages go to the nearest one: -2 shows the camera page and 7 the library.
    page = std::clamp(page, 0, 1);
    {
        const QSignalBlocker blockCamera(m_cameraPageButton);
        const QSignalBlocker blockLibrary(m_libraryPageButton);
        // Both checks are set from the page, so clicking the current page's button again can't
        // leave neither marked. The blockers keep these changes from sending signals of their own.
        m_cameraPageButton->setChecked(page == 0);
        m_libraryPageButton->setChecked(page == 1);
    }
    m_pages->setCurrentIndex(page);
}

int MotionPanel::currentPage() const {
    return m_pages->currentIndex();
}

void MotionPanel::captureAction() {
    // Made on first use, then reused, so the connection to the library is made only once. The
    // panel is its parent and deletes it.
    if (!m_captureWindow) {
        m_captureWindow = new MotionCaptureWindow(this);
        connect(m_captureWindow, &MotionCaptureWindow::capturesChanged, m_libraryPage,
                &MotionLibraryPage::reloadLibrary);
    }
    m_captureWindow->show();
    m_captureWindow->raise();
    m_captureWindow->activateWindow();
}

// Without blink, expression has to be 0 or more; otherwise isCapturingKey() stays false although
// the filter is installed, and disarmKeyCapture() won't remove it.
void MotionPanel::armKeyCapture(bool blink, int expression) {
    // Tested before the fields change, because it reads them. Arming again during a capture just
    // switches the target and leaves the filter as it is.
    if (!isCapturingKey())
        qApp->installEventFilter(this);
    m_blinkKeyCapture = blink;
    m_expressionKeyCapture = blink ? -1 : expression;
    refresh();
}

void MotionPanel::disarmKeyCapture() {
    // This too has to come before the fields are reset, or the filter would stay on the
    // application.
    if (isCapturingKey())
        qApp->removeEventFilter(this);
    m_blinkKeyCapture = false;
    m_expressionKeyCapture = -1;
}

// The filter sits on the application, so it sees keys meant for any widget; returning true keeps a
// key from reaching its target.
bool MotionPanel::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!isCapturingKey() || !key)
        return QWidget::eventFilter(watched, event);
    auto* press = static_cast<QKeyEvent*>(event);
    // Chords stay shortcuts; only a plain key is captured.
    if (press->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QWidget::eventFilter(watched, event);
    // Qt sends this event ahead of the key press to ask whether a widget wants the key for itself.
    // Accepting it stops a matching shortcut from firing, and the key then arrives as the KeyPress
    // handled below.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Repeats from a key already held down when capture began are swallowed without being bound;
    // capture goes on waiting for a fresh press.
    if (press->isAutoRepeat())
        return true;
    // Copied first because disarming resets both fields: with expression 2 armed, the field is
    // back at -1 by the time the key is stored for 2.
    const bool blink = m_blinkKeyCapture;
    const int expression = m_expressionKeyCapture;
    disarmKeyCapture();
    if (press->key() != Qt::Key_Escape) {
        if (blink)
            motion().bindingEditor().setMotionFacePad(3, press->key());
        else
            motion().bindingEditor().setMotionExpressionSource(expression, press->key());
    }
    // Runs after Escape too, so the controls are redrawn with the capture ended.
    refresh();
    return true;
}

void MotionPanel::closeEvent(QCloseEvent* event) {
    // Closing abandons a pending capture; otherwise the filter would go on taking keys for a panel
    // that is no longer in use.
    disarmKeyCapture();
    if (isApplicationQuitting()) {
        event->accept();
        return;
    }
    // Outside of quitting, the panel refuses the close and only emits closeRequested(), leaving it
    // to the receiver to hide it.
    event->ignore();
    emit closeRequested();
}
