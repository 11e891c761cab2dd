/*
 * Records a body movement from the webcam and switches the window between live view, countdown,
 * recording and review. A camera timer feeds images to the shared tracker, whose samples return
 * through onSampleReady, where they move the live figure, drive the arm gesture and, while
 * recording, extend the take. Stopping hands the take to the review code through setReviewing,
 * then rebuildAction, then setPlaying, and that order is required. The fields countdown, recording
 * and reviewing hold the mode, and the button and the gesture both act on them. The camera may
 * belong to another part of the program, so ownsCamera decides whether it is closed here.
 */
#include "motion/MotionCaptureWindow.h"

#include "core/Hub.h"
#include "devices/Webcam.h"
#include "motion/BodyPoseMapping.h"
#include "motion/MotionService.h"
#include "motion/MotionTracker.h"
#include "stopmotion/StopMotion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

MotionService& motion() {
    return Hub::instance()->motion();
}

QString gestureTip() {
    return MotionCaptureWindow::tr(
        "Raise one arm and hold the other straight out to the side, or press this button.");
}

// Returns a widget so that the whole row can be shown or hidden in one call, and hands its layout
// back through the reference, which lets buildUi reuse one variable for its rows.
QWidget* rowWidget(QWidget* parent, QHBoxLayout*& layout) {
    auto* row = new QWidget(parent);
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

MotionCaptureWindow::MotionCaptureWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setWindowTitle(tr("Capture action"));
    // Closing just hides the window, so the object and its state last until the next show.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(720, 640);
    clock.start();
    cameraTimer = new QTimer(this);
    cameraTimer->setInterval(33);
    connect(cameraTimer, &QTimer::timeout, this, &MotionCaptureWindow::onCameraTick);
    playTimer = new QTimer(this);
    playTimer->setInterval(33);
    // Passes true so that each timeout moves playback on by one step.
    connect(playTimer, &QTimer::timeout, this, [this] { refreshPreview(true); });
    // Both timers have to exist by now, because buildUi connects to playTimer and ends in
    // setReviewing, which stops it. The tracker is connected afterwards, since its handler uses
    // the widgets built here.
    buildUi();
    connect(&MotionTracker::instance(), &MotionTracker::sampleReady, this,
            &MotionCaptureWindow::onSampleReady);
}

MotionCaptureWindow::~MotionCaptureWindow() {
    // A window destroyed while shown gets no hide event.
    if (isVisible())
        motion().setMotionCaptureWindowOpen(false);
    // Does nothing if hideEvent has already given the camera back.
    releaseCamera();
}

QToolButton* MotionCaptureWindow::makeButton(const QString& text, bool checkable) {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("MotionTransport"));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(checkable);
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(26);
    return button;
}

void MotionCaptureWindow::buildUi() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);

    stage = new Stage(this);
    layout->addWidget(stage, 1);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("MotionStatus"));
    statusLabel->setWordWrap(true);
    layout->addWidget(statusLabel);

    QHBoxLayout* row = nullptr;
    transportRow = rowWidget(this, row);
    playButton = makeButton(QString(), false);
    playButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    playButton->setIconSize(QSize(14, 14));
    playButton->setFixedSize(26, 26);
    playButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    playButton->setStyleSheet(QStringLiteral("QToolButton#MotionTransport { padding: 0px; }"));
    playButton->setToolTip(tr("Play or stop the trimmed action."));
    inButton = makeButton(tr("In"), false);
    inButton->setToolTip(tr("Set the start of the action to the playhead."));
    outButton = makeButton(tr("Out"), false);
    outButton->setToolTip(tr("Set the end of the action to the playhead."));
    for (QToolButton* button : {inButton, outButton}) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 18);
    }
    timeline = new Timeline(transportRow);
    row->addWidget(playButton);
    row->addWidget(inButton);
    row->addWidget(outButton);
    row->addWidget(timeline, 1);
    layout->addWidget(transportRow);

    seamRow = rowWidget(this, row);
    row->addWidget(new QLabel(tr("Smooth seam"), seamRow));
    seamSlider = new QSlider(Qt::Horizontal, seamRow);
    seamSlider->setRange(0, 100);
    // Set before the signal is connected further down, so building the window does not start a
    // rebuild.
    seamSlider->setValue(25);
    seamSlider->setToolTip(tr("How much of the take is blended so the loop joins in motion."));
    row->addWidget(seamSlider, 1);
    seamValueLabel = new QLabel(seamRow);
    seamValueLabel->setMinimumWidth(42);
    row->addWidget(seamValueLabel);
    layout->addWidget(seamRow);

    auto* presets = new QHBoxLayout;
    fullBodyButton = makeButton(tr("Full body"));
    fullBodyButton->setChecked(true);
    upperBodyButton = makeButton(tr("Upper body"));
    for (QToolButton* button : {fullBodyButton, upperBodyButton}) {
        button->setAutoExclusive(true);
        presets->addWidget(button);
    }
    layout->addLayout(presets);

    auto* parts = new QHBoxLayout;
    // This order fixes the part indices used for partChecks, partSwitches, the body presets and
    // the groups of the stage's bones. Reordering the names alone would attach them to the wrong
    // parts.
    const QStringList partNames{tr("Head"),      tr("Torso"),    tr("Left arm"),
                                tr("Right arm"), tr("Left leg"), tr("Right leg")};
    for (int index = 0; index < 6; ++index) {
        QCheckBox* box = partChecks[std::size_t(index)] = new QCheckBox(partNames[index], this);
        box->setChecked(true);
        parts->addWidget(box);
        // The box is captured so that onPartToggled can tick this one again when it was the last
        // part left on.
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) { onPartToggled(box, on); });
    }
    layout->addLayout(parts);

    cameraRow = rowWidget(this, row);
    cameraCombo = new QComboBox(cameraRow);
    mirrorCheck = new QCheckBox(tr("Mirror"), cameraRow);
    row->addWidget(cameraCombo, 1);
    row->addWidget(mirrorCheck);
    layout->addWidget(cameraRow);

    auto* modes = new QHBoxLayout;
    loopButton = makeButton(tr("Loop"));
    oneShotButton = makeButton(tr("One-shot"));
    oneShotButton->setChecked(true);
    for (QToolButton* button : {loopButton, oneShotButton}) {
        button->setAutoExclusive(true);
        button->hide();
        modes->addWidget(button);
    }
    flipButton = makeButton(tr("Flip"));
    recordButton = makeButton(tr("Record"), false);
    recordButton->setObjectName(QStringLiteral("MotionRecord"));
    recordButton->setToolTip(gestureTip());
    modes->addWidget(flipButton);
    modes->addWidget(recordButton);
    layout->addLayout(modes);

    saveRow = rowWidget(this, row);
    nameEdit = new QLineEdit(saveRow);
    nameEdit->setPlaceholderText(tr("Action name"));
    saveButton = makeButton(tr("Save"), false);
    saveButton->setObjectName(QStringLiteral("MotionRecord"));
    shipButton = makeButton(tr("Ship"), false);
    shipButton->setToolTip(tr("Write this action into the library that ships with the app."));
    shipButton->hide();
    QToolButton* placeButton = makeButton(tr("Edit in Timeline"), false);
    placeButton->setToolTip(tr("Place a colored stick on the timeline with this action."));
    row->addWidget(nameEdit, 1);
    row->addWidget(saveButton);
    row->addWidget(shipButton);
    row->addWidget(placeButton);
    layout->addWidget(saveRow);

    connect(recordButton, &QToolButton::clicked, this, &MotionCaptureWindow::onRecordClicked);
    connect(inButton, &QToolButton::clicked, this, &MotionCaptureWindow::trimIn);
    connect(outButton, &QToolButton::clicked, this, &MotionCaptureWindow::trimOut);
    timeline->trimChanged = [this] { rebuildAction(); };
    timeline->playheadMoved = [this](int frame) {
        // Playback has to stop first: while the timer runs, refreshPreview moves the playhead to
        // the played time and would pull it away from the dragged frame.
        setPlaying(false);
        timeline->setPlayhead(std::clamp(frame, 0, std::max(int(take.size()) - 1, 0)));
        updatePlayButton();
        refreshPreview(false);
    };
    connect(playButton, &QToolButton::clicked, this,
            [this] { setPlaying(!playTimer->isActive()); });
    connect(seamSlider, &QSlider::valueChanged, this, [this] { rebuildAction(); });
    for (QToolButton* button : {loopButton, oneShotButton})
        connect(button, &QToolButton::clicked, this, [this] {
            setReviewing(reviewing);
            rebuildAction();
        });
    connect(fullBodyButton, &QToolButton::clicked, this, [this] { applyBodyPreset(0); });
    connect(upperBodyButton, &QToolButton::clicked, this, [this] { applyBodyPreset(1); });
    connect(flipButton, &QToolButton::toggled, this, [this] {
        // The bounds belong to one view, so they are redone before the flipped figure is drawn.
        // The action itself does not change with a flip.
        updatePreviewBounds();
        refreshPreview(false);
    });
    connect(mirrorCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Tracker and stage get the same value, so the figure stays on top of the image.
        MotionTracker::instance().setMirrored(on);
        stage->mirrored = on;
        stage->update();
    });
    connect(cameraCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Skips the changes showEvent makes while filling the list, and the index -1 of an empty
        // list.
        if (updatingControls || index < 0)
            return;
        motion().setMotionCameraIndex(index);
        // While the motion camera is on, that side holds the device and this window just passes on
        // the chosen index.
        if (!motion().isMotionCameraOn())
            openCamera();
    });
    connect(saveButton, &QToolButton::clicked, this, [this] { saveAction(false); });
    connect(shipButton, &QToolButton::clicked, this, [this] { saveAction(true); });
    connect(placeButton, &QToolButton::clicked, this, &MotionCaptureWindow::placeOnTimeline);
    // Comes last because it touches the rows, buttons and stage built above.
    setReviewing(false);
}

// ---- Recording ----------------------------------------------------------------------------------

bool MotionCaptureWindow::canRecord() {
    // Checks that a take could get data, and tries to open the camera if it is closed. On failure
    // it returns false and leaves a reason in the status label, written here or by openCamera.
    Webcam& webcam = StopMotion::instance()->webcam();
    if (!webcam.isOpen()) {
        openCamera();
        if (!webcam.isOpen())
            return false;
    }
    MotionTracker& tracker = MotionTracker::instance();
    if (tracker.isReady())
        return true;
    const QString status = tracker.statusText();
    // The tracker's own message comes first; the general hint is used when it has none.
    statusLabel->setText(status.isEmpty() ? tr("Step into frame.") : status);
    return false;
}

// One button serves every mode. The countdown is tested first, so a second click during it
// cancels. In review the click drops the take, after a question if it is unsaved, and returns to
// the live view without starting a countdown.
void MotionCaptureWindow::onRecordClicked() {
    if (countdown > 0) {
        cancelCountdown();
    } else if (recording) {
        stopRecording();
    } else if (!reviewing) {
        // Without a camera image and a working tracker a take would stay empty.
        if (canRecord())
            startCountdown();
    } else if (confirmDiscard()) {
        clearTake();
        setReviewing(false);
        statusLabel->clear();
    }
}

void MotionCaptureWindow::clearTake() {
    take.clear();
    action = MotionClip();
    fullTakeAction = MotionClip();
    // A real take cannot have -1 frames, so the next rebuildFullTakeAction cannot match the old
    // key.
    fullTakeKey.count = -1;
    unsaved = false;
}

void MotionCaptureWindow::startCountdown() {
    countdown = 3;
    stage->countdown = 3;
    // The clock times the countdown seconds now and the take itself later, so it is restarted for
    // each use.
    clock.restart();
    // Called with countdown already at 3, because setReviewing then puts the number on the button
    // instead of the usual text.
    setReviewing(false);
    recordButton->setText(QString::number(countdown));
    recordButton->setToolTip(tr("Cancel the countdown."));
    statusLabel->setText(tr("Get ready. Recording starts in %1.").arg(countdown));
}

void MotionCaptureWindow::cancelCountdown() {
    countdown = 0;
    stage->countdown = 0;
    recordButton->setToolTip(gestureTip());
    // If a take of two or more frames is still held, cancelling leads to its review and not to the
    // live view. countdown is already 0 here, so setReviewing picks the review text for the
    // button.
    if (take.size() > 1) {
        setReviewing(true);
        rebuildAction();
        return;
    }
    recordButton->setText(tr("Record"));
    statusLabel->clear();
    stage->update();
}

// Switches to recording with an empty take. It sets the mode and the visible rows directly instead
// of going through setReviewing.
void MotionCaptureWindow::startRecording() {
    countdown = 0;
    stage->countdown = 0;
    clearTake();
    reviewing = false;
    recording = true;
    cameraRow->show();
    statusLabel->show();
    transportRow->hide();
    saveRow->hide();
    flipButton->hide();
    if (isVisible())
        openCamera();
    setPlaying(false);
    stage->showPreview = false;
    recordButton->setText(tr("Stop"));
    recordButton->setToolTip(gestureTip());
    // This is time zero of the take; onSampleReady stamps its frames with the time elapsed since
    // here.
    clock.restart();
    // Written last, because setPlaying above ends in updateStatus, which can change the label.
    statusLabel->setText(tr("Recording. Stop when the action is done."));
}

void MotionCaptureWindow::stopRecording() {
    recording = false;
    // A range needs two different frames, so a take of one or none is not reviewed. The window
    // stays in the live mode with the button ready again.
    if (take.size() <= 1) {
        statusLabel->setText(tr("That take is too short. Record a little longer."));
        recordButton->setText(tr("Record"));
        return;
    }
    unsaved = true;
    const int count = int(take.size());
    timeline->setPlayhead(0);
    // Selects the whole take: 90 frames give the range 0 to 89.
    timeline->setRange(count, 0, count - 1);
    {
        // Blocking the signal keeps the new default from calling rebuildAction, which runs below
        // once the review is on.
        const QSignalBlocker blocker(seamSlider);
        seamSlider->setValue(defaultSeamValue(take.back().time - take.front().time));
    }
    playPosition = 0;
    // rebuildAction returns at once unless reviewing is set, and setPlaying needs the frames it
    // builds, so these three calls cannot be swapped.
    setReviewing(true);
    rebuildAction();
    setPlaying(true);
}

// Adjusts rows, camera and button text for a mode but builds no action, so callers entering review
// follow it with rebuildAction. Calling it with the current value is harmless and refreshes the
// window.
void MotionCaptureWindow::setReviewing(bool on) {
    const bool wasReviewing = reviewing;
    reviewing = on;
    transportRow->setVisible(on);
    saveRow->setVisible(on);
    flipButton->setVisible(on);
    cameraRow->setVisible(!on);
    seamRow->hide();
    // Review needs no camera, so it is given back. It is reopened when the review is really left
    // and the window is visible, not on calls that merely confirm the live mode.
    if (on)
        releaseCamera();
    else if (wasReviewing && isVisible())
        openCamera();
    // The countdown comes before the mode, since its number has to stay on the button while it
    // runs.
    if (countdown > 0)
        recordButton->setText(QString::number(countdown));
    else if (on)
        recordButton->setText(tr("Record again"));
    else if (recording)
        recordButton->setText(tr("Stop"));
    else
        recordButton->setText(tr("Record"));
    stage->showPreview = on;
    if (!on)
        playTimer->stop();
    updatePlayButton();
    stage->update();
}

void MotionCaptureWindow::onCameraTick() {
    // Counts down on the camera timer, one step for about every second of the clock. From 3 the
    // display goes to 2, then 1, and the third step starts the recording. This sits ahead of the
    // camera checks, so a missing image does not hold up the countdown.
    if (countdown > 0 && clock.elapsed() > 999) {
        clock.restart();
        stage->countdown = --countdown;
        if (countdown > 0) {
            recordButton->setText(QString::number(countdown));
            statusLabel->setText(tr("Get ready. Recording starts in %1.").arg(countdown));
        } else {
            startRecording();
        }
    }
    Webcam& webcam = StopMotion::instance()->webcam();
    if (!webcam.isOpen())
        return;
    const QImage image = webcam.getWebcamImage();
    if (image.isNull())
        return;
    stage->cameraImage = image;
    // The result does not come back from this call but through the sampleReady signal.
    MotionTracker::instance().pushFrame(image);
    // In review the stage shows the preview, which does not depend on new camera images.
    if (!reviewing)
        stage->update();
}

void MotionCaptureWindow::onSampleReady() {
    // The tracker is shared and can deliver samples while this window is hidden.
    if (!isVisible())
        return;
    const MotionSample sample = MotionTracker::instance().latestSample();
    // Hold start, latch and progress are members, because a held pose spans many samples.
    const bool fired = detectRecordGesture(sample, QDateTime::currentMSecsSinceEpoch(),
                                           gestureHoldStart, gestureLatched, gestureProgress);
    // The gesture takes the same steps as the button but is ignored in review, so a raised arm
    // cannot throw a take away.
    if (fired && !reviewing) {
        if (countdown > 0)
            cancelCountdown();
        else if (recording)
            stopRecording();
        else
            startCountdown();
    }
    // The ring is drawn for progress above 0, so a value of 0 hides it in review, during the
    // countdown and while the gesture is latched.
    stage->gestureProgress = reviewing || countdown > 0 || gestureLatched ? 0.0f : gestureProgress;
    stage->liveFrame = takeFrameFromSample(sample);
    stage->hasLiveFrame = true;
    // Runs after the gesture, so the sample that stops a recording is not added to the take. The
    // clock counts milliseconds: 1500 is stored as 1.5 s.
    if (recording)
        appendTakeFrame(take, sample, clock.elapsed() / 1000.0);
    updateStatus();
    if (!reviewing)
        stage->update();
}

// Picks one message by priority: countdown, held gesture, recording, review, then the live view.
// The first case that applies ends the method.
void MotionCaptureWindow::updateStatus() {
    if (countdown > 0) {
        statusLabel->setText(tr("Get ready. Recording starts in %1.").arg(countdown));
        return;
    }
    if (gestureProgress > 0 && !gestureLatched && !reviewing) {
        statusLabel->setText(recording ? tr("Hold to stop.") : tr("Hold to record."));
        return;
    }
    // Leaves the text set by startRecording in place.
    if (recording)
        return;
    if (reviewing) {
        if (action.frames.empty())
            statusLabel->setText(tr("The trimmed range is too short."));
        else
            statusLabel->clear();
        return;
    }
    // Until a first image has arrived the label keeps its text, so a camera error from openCamera
    // stays readable.
    if (stage->cameraImage.isNull())
        return;
    if (!stage->hasLiveFrame || !stage->liveFrame.hasPose) {
        // Without a working tracker its own line says what is missing.
        const MotionTracker& tracker = MotionTracker::instance();
        statusLabel->setText(tracker.isReady() || tracker.statusText().isEmpty()
                                 ? tr("Step into frame.")
                                 : tracker.statusText());
    } else {
        statusLabel->clear();
    }
}

// ---- The camera ---------------------------------------------------------------------------------

void MotionCaptureWindow::openCamera() {
    // Makes the chosen camera available and records in ownsCamera whether this window has to close
    // it. It can be called repeatedly; without a device it leaves a message and returns.
    StopMotion* engine = StopMotion::instance();
    if (!engine) {
        statusLabel->setText(tr("No camera is available."));
        return;
    }
    Webcam& webcam = engine->webcam();
    const QList<WebcamDevice> cameras = webcam.getWebcams();
    if (cameras.isEmpty()) {
        statusLabel->setText(tr("No camera found."));
        return;
    }
    const int chosen = cameraCombo->currentIndex();
    // Falls back to the first camera if nothing is selected or the list has become shorter than
    // the selection.
    const WebcamDevice& device = cameras[chosen >= 0 && chosen < cameras.size() ? chosen : 0];
    // A camera that the live view or the motion drive holds is borrowed.
    if ((engine->isLiveViewOn() && webcam.isOpen()) || motion().isMotionCameraOn()) {
        // With ownership off, releaseCamera leaves the device running for its holder.
        ownsCamera = false;
        return;
    }
    // The device is already open, so ownsCamera stays as it is; a camera opened here earlier
    // remains owned.
    if (webcam.isOpen() && webcam.id == device.id)
        return;
    // A different device is closed before its id and name are replaced by those of the chosen one.
    if (webcam.isOpen())
        webcam.releaseWebcam();
    webcam.selectedIndex = device.index;
    webcam.id = device.id;
    webcam.name = device.name;
    // A failed open leaves no ownership, so nothing is released later.
    ownsCamera = webcam.openWebcam(device.index);
    if (!ownsCamera)
        statusLabel->setText(tr("The camera did not open."));
}

void MotionCaptureWindow::releaseCamera() {
    if (!ownsCamera)
        return;
    // Ownership ends even if the device stays open: when the live view or the motion camera has
    // begun to use it meanwhile, it is left to them.
    ownsCamera = false;
    StopMotion* engine = StopMotion::instance();
    if (engine && !engine->isLiveViewOn() && !motion().isMotionCameraOn())
        engine->webcam().releaseWebcam();
}

// ---- Window events ------------------------------------------------------------------------------

void MotionCaptureWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    motion().setMotionCaptureWindowOpen(true);
    if (motion().isMotionRecording() || motion().isMotionCountdownRunning()) {
        statusLabel->setText(tr("Stop the timeline recording before capturing an action."));
        // Hides the window from the event loop, after the show event has finished. hideEvent then
        // clears the open flag set above.
        QTimer::singleShot(0, this, &QWidget::hide);
        return;
    }
    // A review left over from the last showing is cleared, so the window opens live. countdown
    // goes to 0 before setReviewing, or the button would show the old number.
    if (reviewing || countdown > 0) {
        countdown = 0;
        stage->countdown = 0;
        clearTake();
        setReviewing(false);
        statusLabel->clear();
    }
    {
        // Filling the list changes its index, and without this flag the handler would store that
        // index as the camera choice before it is read below.
        updatingControls = true;
        const bool mirrored = motion().isMotionMirrored();
        mirrorCheck->setChecked(mirrored);
        // Set directly as well, because the check box sends no signal when its value does not
        // change.
        stage->mirrored = mirrored;
        MotionTracker::instance().setMirrored(mirrored);
        cameraCombo->clear();
        if (StopMotion* engine = StopMotion::instance()) {
            for (const WebcamDevice& device : engine->webcam().getWebcams())
                cameraCombo->addItem(device.name, device.id);
        }
        if (cameraCombo->count() > 0)
            cameraCombo->setCurrentIndex(
                std::clamp(motion().motionCameraIndex(), 0, cameraCombo->count() - 1));
        updatingControls = false;
    }
    MotionTracker::instance().setActive(true);
    // Needs the filled list, since openCamera takes the device from its current index.
    openCamera();
    cameraTimer->start();
}

void MotionCaptureWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    motion().setMotionCaptureWindowOpen(false);
    // Ends a running countdown or recording first. stopRecording can start playback, so the timers
    // have to be stopped after these calls.
    if (countdown > 0)
        cancelCountdown();
    if (recording)
        stopRecording();
    cameraTimer->stop();
    playTimer->stop();
    releaseCamera();
    // The tracker keeps running if the motion camera is still on.
    if (!motion().isMotionCameraOn())
        MotionTracker::instance().setActive(false);
    // The check box here changed the tracker alone, so the mirror setting kept by the motion
    // service is put back.
    MotionTracker::instance().setMirrored(motion().isMotionMirrored());
}

void MotionCaptureWindow::closeEvent(QCloseEvent* event) {
    if (countdown > 0)
        cancelCountdown();
    // Stopping before the question turns a running recording into an unsaved take, so it is asked
    // about too.
    if (recording)
        stopRecording();
    if (unsaved && !confirmDiscard()) {
        // Refusing the close keeps the window open with the take still loaded.
        event->ignore();
        return;
    }
    unsaved = false;
    event->accept();
}

bool MotionCaptureWindow::confirmDiscard() {
    if (!unsaved)
        return true;
    QMessageBox box(QMessageBox::Question, tr("Discard take"),
                    tr("This take is not saved. Discard it?"), QMessageBox::NoButton, this);
    QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    // Cancel is the default button, so pressing Enter keeps the take. Leaving the box other than
    // through Discard also returns false.
    box.setDefaultButton(box.addButton(QMessageBox::Cancel));
    box.exec();
    return box.clickedButton() == discard;
}
