/*
 * Builds the camera page of the motion panel and keeps it in step with the motion service. Widget
 * handlers push a user's change straight into `motion()`; the refresh methods read the service
 * back and put its state on the widgets. The two directions share `m_updating` and signal
 * blockers, so a value written by a refresh is not taken for user input. The page must be built
 * before a refresh runs, because the refresh methods use its widgets without null checks. The
 * camera window is created on first need and then shown or hidden from the checkbox and the camera
 * state together.
 */
#include "motion/MotionPanel.h"

#include "devices/GamepadState.h"
#include "motion/ControllerInputCombo.h"
#include "motion/MotionPanelWidgets.h"
#include "motion/MotionService.h"
#include "widgets/SliderEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace motionpanel;

// Creates the widgets top to bottom in the order they appear and hands them to the panel as Qt
// parent, which deletes them. Apart from the check for -1 on the camera chooser, handlers for
// stored settings do nothing but test `m_updating` and forward the value, so the service remains
// the one holder of these settings.
void MotionPanel::buildCameraPage(QVBoxLayout* page) {
    m_status = makeMotionLabel(this, QString(), "MotionStatus");
    m_status->setWordWrap(true);
    // The status messages differ a lot in length; the cap keeps a long wrapped one from pushing
    // the controls below it down.
    m_status->setMaximumHeight(48);
    page->addWidget(m_status);

    m_cameraChooser = new QComboBox(this);
    m_cameraChooser->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Clearing the chooser or leaving it without a selection reports index -1, which is not a
    // camera, so negative indexes are dropped.
    connect(m_cameraChooser, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_updating && index >= 0)
            motion().setMotionCameraIndex(index);
    });
    page->addWidget(m_cameraChooser);
    m_controller = makeMotionLabel(this, QString(), "MotionStatus");
    m_controller->setWordWrap(true);
    page->addWidget(m_controller);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(4);
    m_camera = makeTransportButton(this, tr("Camera"), QStringLiteral("MotionTransport"));
    // `clicked` comes from the user and not from `setChecked`, so this handler needs no
    // `m_updating` test. The new state is worked out from the service, not from the button's own
    // checked look.
    connect(m_camera, &QToolButton::clicked, this,
            [] { motion().setMotionCameraOn(!motion().isMotionCameraOn()); });
    m_follow = makeTransportButton(this, tr("Follow"), QStringLiteral("MotionTransport"));
    m_follow->setToolTip(tr("Show the mapping on the stage without writing keys."));
    connect(m_follow, &QToolButton::clicked, this,
            [] { motion().setMotionFollow(!motion().isMotionFollowOn()); });
    m_record = makeTransportButton(this, tr("Record"), QStringLiteral("MotionRecord"));
    m_record->setToolTip(
        tr("Write the mapped parts onto the timeline from the playhead. A countdown plays first. "
           "Raise one arm and hold the other straight out to the side, or press the mapped "
           "controller button, to start or stop."));
    // One button starts, stops and cancels. With no take and no countdown it passes true; during a
    // countdown `isMotionRecording()` may still be false, but the second test makes the argument
    // false, so a second press calls the take off instead of starting it again.
    connect(m_record, &QToolButton::clicked, this, [] {
        MotionService& service = motion();
        service.setMotionRecording(!service.isMotionRecording() &&
                                   !service.isMotionCountdownRunning());
    });
    transport->addWidget(m_camera);
    transport->addWidget(m_follow);
    transport->addWidget(m_record);
    page->addLayout(transport);

    auto* take = new QHBoxLayout;
    take->setSpacing(6);
    m_countdown = new QCheckBox(tr("Countdown"), this);
    m_countdown->setToolTip(tr("Count 3, 2, 1 before the first frame is written."));
    connect(m_countdown, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionCountdown(on);
    });
    m_countdown->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    take->addWidget(m_countdown);
    take->addStretch();
    take->addWidget(makeSectionLabel(this, tr("Button")));
    m_recordButton = new QComboBox(this);
    m_recordButton->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_recordButton->setMinimumContentsLength(3);
    m_recordButton->setToolTip(tr("Controller button that starts or stops a take."));
    fillControllerInputCombo(m_recordButton, 7);
    // The number given with an item is kept as its data and is what the handler sends to the
    // service, so a row's position in the list carries no meaning there.
    addControllerInputItem(m_recordButton, "L trigger", 7);
    addControllerInputItem(m_recordButton, "R trigger", 8);
    connect(m_recordButton, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            motion().setMotionRecordButton(m_recordButton->currentData().toInt());
    });
    take->addWidget(m_recordButton);
    take->addWidget(makeSectionLabel(this, tr("Stop")));
    m_stopFrame = new QLineEdit(this);
    m_stopFrame->setFixedWidth(56);
    m_stopFrame->setPlaceholderText(tr("None"));
    m_stopFrame->setToolTip(tr("Last frame to record. Empty keeps recording until you press "
                               "Stop. The take always starts at the current frame."));
    // Runs when editing ends, by Return or loss of focus, so half-typed numbers never reach the
    // service. " 120 " stores 120. "0", "-5", "abc" and a number too large for an int all store 0
    // and empty the field.
    connect(m_stopFrame, &QLineEdit::editingFinished, this, [this] {
        if (m_updating)
            return;
        bool number = false;
        const int frame = m_stopFrame->text().trimmed().toInt(&number);
        if (number && frame > 0) {
            motion().setMotionStopFrame(frame);
            return;
        }
        // Zero stands for no stop frame; `refreshCameraControls` shows it as an empty field and
        // the status text names a frame only above zero.
        motion().setMotionStopFrame(0);
        const QSignalBlocker block(m_stopFrame);
        m_stopFrame->clear();
    });
    take->addWidget(m_stopFrame);
    page->addLayout(take);

    auto* options = new QHBoxLayout;
    options->setSpacing(8);
    m_mirror = new QCheckBox(tr("Mirror"), this);
    m_mirror->setToolTip(
        tr("Camera is a mirror. Your left side drives the left side of the screen."));
    connect(m_mirror, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionMirror(on);
    });
    m_showCamera = new QCheckBox(tr("Show camera"), this);
    m_showCamera->setToolTip(tr("Open a separate camera window."));
    // This choice is not sent to the service; the checkbox itself holds it, and
    // `showCameraWindowIfWanted` reads it from there.
    connect(m_showCamera, &QCheckBox::toggled, this, [this] {
        if (!m_updating)
            showCameraWindowIfWanted();
    });
    options->addWidget(m_mirror);
    options->addWidget(m_showCamera);
    options->addStretch();
    page->addLayout(options);

    auto* voice = new QHBoxLayout;
    voice->setSpacing(8);
    m_voice = new QCheckBox(tr("Record voice"), this);
    m_voice->setToolTip(tr("Save the microphone with the take, starting at the playhead. Use "
                           "headphones if the scene is also playing."));
    connect(m_voice, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionRecordVoice(on);
    });
    m_microphone = new QComboBox(this);
    // Device names can be long. Sizing by a minimum number of characters, together with the
    // maximum width, keeps one from widening the whole panel.
    m_microphone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_microphone->setMinimumContentsLength(6);
    m_microphone->setMaximumWidth(168);
    m_microphone->setToolTip(tr("Microphone used when Record voice is on."));
    connect(m_microphone, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_updating)
            motion().setMotionVoiceDevice(m_microphone->currentData().toByteArray());
    });
    m_voiceOffset = new SliderEdit(this);
    m_voiceOffset->useDecimalInput();
    // Keep this range equal to the clamp in `refreshCameraControls`, otherwise a stored offset
    // could be cut short there or fall outside the slider.
    m_voiceOffset->setRange(-2.0, 2.0);
    m_voiceOffset->setStep(0.01);
    m_voiceOffset->setDecimals(2);
    m_voiceOffset->setDefaultValue(0.0);
    m_voiceOffset->setValue(0.0);
    m_voiceOffset->setEditWidth(52);
    m_voiceOffset->setToolTip(
        tr("Seconds to shift the recorded voice after the take stops. Positive starts it later, "
           "negative starts it earlier. Audio that would fall before the first frame is dropped. "
           "Double-click to return to 0."));
    // Values reported during a drag are skipped, so the service is given only those that arrive
    // with `dragging` false.
    connect(m_voiceOffset, &SliderEdit::valueChanged, this, [this](double seconds, bool dragging) {
        if (!m_updating && !dragging)
            motion().setMotionVoiceOffset(seconds);
    });
    m_voice->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    voice->addWidget(m_voice);
    voice->addWidget(m_microphone, 1);
    page->addLayout(voice);
    // The offset gets a row of its own: beside the microphone the panel's
    // width leaves its slider no room.
    auto* offset = new QHBoxLayout;
    offset->setSpacing(8);
    offset->addWidget(makeSectionLabel(this, tr("Offset")));
    offset->addWidget(m_voiceOffset, 1);
    page->addLayout(offset);

    m_moveFigure = new QCheckBox(tr("Move the figure"), this);
    m_moveFigure->setToolTip(tr("Slide with you after you raise both arms overhead. Until then the "
                                "figure stays where you drew it."));
    connect(m_moveFigure, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            motion().setMotionFollowPosition(on);
    });
    page->addWidget(m_moveFigure);

    // Makes one labelled 0 to 100 slider with a percent readout. `slider` and `value` are
    // references to the panel's member pointers and are filled in here, so later refreshes can
    // reach the widgets.
    const auto sliderRow = [this, page](const QString& label, const QString& tooltip,
                                        QSlider*& slider, QLabel*& value, auto apply) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(makeSectionLabel(this, label));
        slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, 100);
        slider->setToolTip(tooltip);
        value = makeSectionLabel(this, QString());
        value->setMinimumWidth(32);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The captures are copies because the parameters of `sliderRow` are gone by the time the
        // slider moves.
        connect(slider, &QSlider::valueChanged, this, [this, value, apply](int n) {
            // Set ahead of the `m_updating` test so the readout also follows changes made by a
            // refresh; only the write to the service is held back.
            value->setText(QStringLiteral("%1%").arg(n));
            if (!m_updating)
                apply(n);
        });
        row->addWidget(slider, 1);
        row->addWidget(value);
        page->addLayout(row);
    };
    sliderRow(tr("Strength"),
              tr("100% uses the camera. Lower keeps more of the pose already on the frame."),
              m_strength, m_strengthValue, [](int n) { motion().setMotionStrength(n); });
    sliderRow(tr("Smoothing"),
              tr("None follows the camera immediately. Higher settles jitter, and the top of the "
                 "slider adds lag."),
              m_smoothing, m_smoothingValue, [](int n) { motion().setMotionSmoothing(n); });

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("MotionScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget(scroll);
    host->setObjectName(QStringLiteral("MotionScrollHost"));
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 4, 0, 0);
    rows->setSpacing(6);
    // The rows go into the host's layout before `setWidget`, as `QScrollArea` requires for the
    // host to be sized and shown properly. The stretch added afterwards collects spare height
    // below the rows, so they stay packed at the top.
    buildBindingRows(rows);
    rows->addStretch();
    scroll->setWidget(host);
    scroll->viewport()->setAutoFillBackground(false);
    // The stretch factor gives the scroll area the height left over by the fixed controls above
    // it.
    page->addWidget(scroll, 1);
}

// Rebuilds the microphone list from the devices present now and reselects the stored one. It only
// reads from the service: a stored device that is missing shows as the default entry, while the
// stored id stays as it was.
void MotionPanel::refreshMicrophones() {
    // Clearing and refilling changes the current index. Without the blocker the handler could
    // store the first entry over the user's chosen microphone.
    const QSignalBlocker block(m_microphone);
    m_microphone->clear();
    m_microphone->addItem(tr("Default microphone"), QByteArray());
    for (const AudioInputDevice& device : motion().motionVoiceDevices())
        m_microphone->addItem(device.description, device.id);
    // With two devices listed after the default entry, a stored id matching the second gives index
    // 2. An id that is not found gives -1, which the next line raises to 0, the default entry.
    const int index = m_microphone->findData(motion().motionVoiceDevice());
    m_microphone->setCurrentIndex(std::max(0, index));
}

// Reads the gamepad and the service afresh on each call and picks one status line. It changes
// labels only, never the service, so it can be called as often as needed.
void MotionPanel::refreshCameraStatus() {
    const GamepadState pad = readGamepadState();
    const QString controller =
        pad.connected ? tr("Controller: %1").arg(pad.name) : tr("No controller");
    if (m_controller->text() != controller)
        m_controller->setText(controller);

    MotionService& service = motion();
    const int target = service.motionTargetFigureId();
    // Zero is a valid figure id; only a negative one means that no figure is selected.
    m_status->setToolTip(target >= 0 ? tr("Figure %1").arg(target) : QString());
    QString text;
    const bool recording = service.isMotionRecording();
    const int stopFrame = service.motionStopFrame();
    // The first branch that matches wins, so the order is the priority: a pending key capture,
    // then what blocks a take, then gestures in progress, then the running mode. Narrow cases must
    // stay above broad ones. Recording with stop frame 50 and scene audio has to meet the branch
    // testing both before those testing one, or half of the message would be lost. A leftover
    // record message is passed over while recording, so it cannot hide the state of the running
    // take.
    if (isCapturingKey())
        text = m_blinkKeyCapture ? tr("Press a key for blink. Escape cancels.")
                                 : tr("Press a key for this expression. Escape cancels.");
    else if (target < 0)
        text = tr("Select a figure on the stage.");
    else if (service.isMotionCountdownRunning())
        text = tr("Get ready. Recording starts in %1.").arg(service.motionCountdownSeconds());
    else if (!service.motionRecordMessage().isEmpty() && !recording)
        text = service.motionRecordMessage();
    else if (!service.isMotionCameraOn())
        text = tr("Turn the camera on. Follow shows the mapping. Record writes from the playhead.");
    else if (!service.liveMotionPose().hasPose)
        text = service.motionCameraStatusText();
    else if (service.homeSetRecently())
        text = tr("Home set. The figure now moves from where you are standing.");
    else if (service.recordGestureProgress() > 0.0f && !recording)
        text = tr("Keep one arm up and one arm out to start recording.");
    else if (service.motionFollowPosition() && service.homeGestureProgress() > 0.0f)
        text = tr("Keep both arms up to set home.");
    else if (recording && stopFrame > 0 && service.isRecordingWithSceneAudio())
        text = tr("Recording in time with the scene audio, through frame %1. Unmapped parts stay "
                  "as they are.")
                   .arg(stopFrame);
    else if (recording && stopFrame > 0)
        text = tr("Recording from the playhead through frame %1. Unmapped parts stay as they are.")
                   .arg(stopFrame);
    else if (recording && service.isRecordingWithSceneAudio())
        text = tr("Recording in time with the scene audio. Unmapped parts stay as they are.");
    else if (recording)
        text = tr("Recording from the playhead. Unmapped parts stay as they are.");
    else if (service.isMotionFollowOn() && service.motionFollowPosition() &&
             service.isWaitingForHome())
        text = tr("Raise both arms to set the figure's place. Raise one arm and hold the other "
                  "out to start recording.");
    else if (service.isMotionFollowOn() && service.motionFollowPosition())
        text = tr("Following. Raise both arms to put the figure back. Raise one arm and hold the "
                  "other out to record.");
    else if (service.isMotionFollowOn())
        text = tr("Following. Raise one arm and hold the other out to start recording.");
    else
        text = tr("Camera is on. Follow shows the mapping without writing keys.");
    if (m_status->text() != text)
        m_status->setText(text);
}

// Copies the service state onto the controls. Several checkboxes, the button list and the sliders
// are set without a signal blocker, so `m_updating` has to be true during the call; otherwise
// their handlers would send the values back to the service as if the user had entered them.
void MotionPanel::refreshCameraControls() {
    MotionService& service = motion();
    const QStringList names = service.motionCameraNames();
    QStringList shown;
    for (int i = 0; i < m_cameraChooser->count(); ++i)
        shown.append(m_cameraChooser->itemText(i));
    // The list is rebuilt only when the names differ, so a refresh does not empty it while the
    // user has it open.
    if (shown != names) {
        const QSignalBlocker block(m_cameraChooser);
        m_cameraChooser->clear();
        m_cameraChooser->addItems(names);
    }
    {
        const QSignalBlocker block(m_cameraChooser);
        // A stored index of 3 with two cameras left selects 1, the last one. The empty list is
        // handled apart because `std::clamp` with an upper bound of -1 below its lower bound of 0
        // is undefined.
        m_cameraChooser->setCurrentIndex(
            names.isEmpty() ? -1
                            : std::clamp(service.motionCameraIndex(), 0, int(names.size()) - 1));
    }
    m_cameraChooser->setEnabled(!names.isEmpty());

    const bool on = service.isMotionCameraOn();
    {
        const QSignalBlocker blockCamera(m_camera);
        const QSignalBlocker blockFollow(m_follow);
        // A click flips a checkable button by itself. Setting it from the service puts the look
        // right again if the request was not carried out.
        m_camera->setChecked(on);
        m_follow->setChecked(service.isMotionFollowOn());
    }
    setTextIfChanged(m_camera, on ? tr("Camera on") : tr("Camera"));
    m_camera->setToolTip(on ? tr("Turn the camera off.") : tr("Turn the camera on."));
    m_follow->setEnabled(service.motionTargetFigureId() >= 0);
    {
        const QSignalBlocker blockRecord(m_record);
        // Checked during the countdown as well, since a press then cancels just as it stops a
        // running take.
        m_record->setChecked(service.isMotionRecording() || service.isMotionCountdownRunning());
    }
    // Recording is tested first, then the countdown, which shows the seconds left as the button's
    // text, for example "3".
    setTextIfChanged(m_record, service.isMotionRecording() ? tr("Stop")
                               : service.isMotionCountdownRunning()
                                   ? QString::number(service.motionCountdownSeconds())
                                   : tr("Record"));
    m_record->setEnabled(service.motionTargetFigureId() >= 0);
    m_mirror->setChecked(service.isMotionMirrored());
    m_voice->setChecked(service.motionRecordVoice());
    // The voice, microphone, countdown and stop frame settings are locked from the start of the
    // countdown to the end of the take. Mirror, strength and smoothing are not locked here.
    const bool idle = !service.isMotionRecording() && !service.isMotionCountdownRunning();
    m_voice->setEnabled(idle);
    m_microphone->setEnabled(idle);
    m_countdown->setEnabled(idle);
    m_stopFrame->setEnabled(idle);
    const double offset = std::clamp(service.motionVoiceOffset(), -2.0, 2.0);
    // The tolerance is a tenth of the 0.01 step: rounding noise does not reset the editor, but a
    // real change of one step does. A stored 3.5 is clamped and shown as 2.0.
    if (std::abs(m_voiceOffset->editValue() - offset) > 0.001)
        m_voiceOffset->setValue(offset);
    m_countdown->setChecked(service.motionCountdown());
    selectData(m_recordButton, service.motionRecordButton());
    // While the field has focus the user may be typing, and writing the stored number would wipe
    // out the unfinished input.
    if (!m_stopFrame->hasFocus()) {
        const QString stop =
            service.motionStopFrame() > 0 ? QString::number(service.motionStopFrame()) : QString();
        if (m_stopFrame->text() != stop) {
            const QSignalBlocker block(m_stopFrame);
            m_stopFrame->setText(stop);
        }
    }
    m_moveFigure->setChecked(service.motionFollowPosition());
    m_strength->setValue(service.motionStrength());
    // Needed besides `setValue`, which emits nothing when the value is unchanged. A new slider
    // already stands at 0, so a stored 0 would otherwise leave the readout blank.
    m_strengthValue->setText(QStringLiteral("%1%").arg(service.motionStrength()));
    m_smoothing->setValue(service.motionSmoothing());
    m_smoothingValue->setText(QStringLiteral("%1%").arg(service.motionSmoothing()));
    // Comes last because the camera may have gone on or off since the previous refresh, and the
    // window's visibility depends on it.
    showCameraWindowIfWanted();
}

// Returns the one camera window, creating it on the first call. The panel owns it, and closing
// merely hides it, so the pointer and `m_cameraImage` stay valid for later use.
QDialog* MotionPanel::ensureCameraWindow() {
    if (m_cameraWindow)
        return m_cameraWindow;
    m_cameraWindow = new QDialog(this, Qt::Tool);
    m_cameraWindow->setWindowTitle(tr("Camera"));
    auto* layout = new QVBoxLayout(m_cameraWindow);
    layout->setContentsMargins(8, 8, 8, 8);
    m_cameraImage = new QLabel(m_cameraWindow);
    m_cameraImage->setMinimumSize(320, 180);
    m_cameraImage->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_cameraImage);
    // Sent when the user closes the window, but not by `hide()`. Unticking the box here keeps the
    // next refresh from opening the window again.
    connect(m_cameraWindow, &QDialog::finished, this, [this] {
        // Keeps the checkbox handler from calling `showCameraWindowIfWanted` while the dialog is
        // still finishing.
        m_updating = true;
        m_showCamera->setChecked(false);
        m_updating = false;
    });
    return m_cameraWindow;
}

// Needs both the tick and a running camera. Turning the camera off hides the window but leaves the
// box ticked, so the window returns when the camera does. Hiding does not create a window that was
// never opened.
void MotionPanel::showCameraWindowIfWanted() {
    const bool wanted = m_showCamera->isChecked() && motion().isMotionCameraOn();
    if (wanted)
        ensureCameraWindow()->show();
    else if (m_cameraWindow)
        m_cameraWindow->hide();
}

// Updates the status line and part rows first, as they are visible on the panel even when the
// camera window is not. The image work is done only for a visible window.
void MotionPanel::refreshCameraWindow() {
    refreshCameraStatus();
    // The old flag is put back instead of plain false, so a caller that had already set
    // `m_updating` still has it set afterwards.
    const bool updating = m_updating;
    m_updating = true;
    refreshPartRows();
    m_updating = updating;
    if (!m_cameraWindow || !m_cameraWindow->isVisible())
        return;
    MotionService& service = motion();
    QImage image = service.shownCameraImage();
    // Without an image the label is emptied, so the last frame does not linger as if it were live.
    if (image.isNull()) {
        m_cameraImage->clear();
        return;
    }
    const double record = service.recordGestureProgress();
    // The home gesture counts only while the figure follows the user's position, matching the
    // condition in the status text.
    const double home = service.motionFollowPosition() ? service.homeGestureProgress() : 0.0;
    const bool homeSet = service.homeSetRecently();
    if (record > 0.0 || home > 0.0 || homeSet) {
        // `QPainter` cannot draw on some image formats, such as indexed ones, so the frame is
        // converted first. Frames without a gauge skip this cost.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gauge is a quarter of the shorter side, but at least 48 pixels. A 640 by 480 frame
        // gives 120, placed at x 260 and y 38.4 with a ring 12 pixels thick; 160 by 120 would give
        // 30 and is raised to 48.
        const double side = std::max(48.0, std::min(image.width(), image.height()) / 4.0);
        const QRectF gauge((image.width() - side) / 2.0, image.height() * 0.08, side, side);
        painter.setPen(QPen(QColor(255, 255, 255, 90), side / 10.0));
        painter.drawEllipse(gauge);
        const double progress = record > 0.0 ? record : home;
        // Recording takes precedence over home: any record progress makes the arc red and the
        // label "REC", otherwise the arc is green.
        QPen arc(record > 0.0 ? QColor(235, 64, 52) : QColor(60, 190, 110), side / 10.0);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts arc angles in sixteenths of a degree, so 90 * 16 starts at twelve o'clock and
        // a negative span runs clockwise. Progress 0.25 gives -1440, a quarter turn to three
        // o'clock. A home just set draws the full ring even though its gesture progress may be
        // back at zero.
        painter.drawArc(gauge, 90 * 16, -int(std::max(homeSet ? 1.0 : 0.0, progress) * 360 * 16));
        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        font.setPixelSize(std::max(12, int(side / 4.0)));
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The text box is widened by one gauge width on both sides, from 120 to 360 pixels in the
        // example above. That gives the longer label room while keeping it centred on the ring.
        painter.drawText(gauge.adjusted(-side, 0, side, 0), Qt::AlignCenter,
                         record > 0.0 ? tr("REC") : (homeSet ? tr("Home set") : tr("Home")));
    }
    const int width = std::max(320, m_cameraImage->width());
    // Follows the frame's proportions: a label 400 wide and a 640 by 480 frame give 300. The inner
    // `max` prevents a division by zero and the outer one keeps a very flat image at least one
    // pixel high.
    const int height = std::max(1, width * image.height() / std::max(1, image.width()));
    m_cameraImage->setPixmap(QPixmap::fromImage(
        image.scaled(width, height, Qt::KeepAspectRatio, Qt::FastTransformation)));
}
