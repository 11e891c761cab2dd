// The review half of the capture window: trimming, the side-view preview,
// playback, body parts, saving and placing on the timeline.
#include "motion/MotionCaptureWindow.h"

#include "core/Hub.h"
#include "motion/MotionService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The play or stop glyph in the normal and the disabled colour.
QIcon transportIcon(bool playing) {
    QIcon icon;
    for (const auto& [mode, colour] : {std::pair{QIcon::Normal, QColor(243, 243, 243)},
                                       std::pair{QIcon::Disabled, QColor(230, 230, 230, 102)}}) {
        // At a pixel ratio of 2 the 32 pixel pixmap spans 16 by 16 logical units, and the glyph
        // coordinates below are in those units: the stop square runs from 3.5 to 12.5 and the
        // triangle from 2.5 to 13.5 in height.
        QPixmap pixmap(32, 32);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        if (playing) {
            painter.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.2, 1.2);
        } else {
            const QPointF triangle[] = {{4.5, 2.5}, {13.5, 8}, {4.5, 13.5}};
            painter.drawPolygon(triangle, 3);
        }
        // Painting has to end before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

} // namespace

// An index outside the take gives 0, so callers can pass timeline positions while the take is
// empty.
double MotionCaptureWindow::takeTime(int index) const {
    return index >= 0 && index < int(take.size()) ? take[std::size_t(index)].time : 0.0;
}

// Moves the start to the playhead and keeps at least one frame step between start and end. With 10
// frames, the playhead at 6 and the old end at 4, the range becomes 6 to 7.
void MotionCaptureWindow::trimIn() {
    const int count = int(take.size());
    if (count < 2)
        return;
    // Stops one short of the last frame, so that a later frame is left for the end.
    const int start = std::clamp(timeline->playhead, 0, count - 2);
    const int end = timeline->trimEnd > start ? timeline->trimEnd : std::min(start + 1, count - 1);
    timeline->setRange(count, start, end);
    rebuildAction();
}

// Mirror image of trimIn: the end goes to the playhead and the start is pushed back when it would
// no longer lie before it. A playhead at 0 gives the range 0 to 1.
void MotionCaptureWindow::trimOut() {
    const int count = int(take.size());
    if (count < 2)
        return;
    const int end = std::clamp(timeline->playhead, 1, count - 1);
    const int start = timeline->trimStart < end ? timeline->trimStart : std::max(end - 1, 0);
    timeline->setRange(count, start, end);
    rebuildAction();
}

// Derives everything the review shows from the take, the trim range, the loop and seam controls
// and the body parts. It runs after a change to one of those inputs and does nothing outside the
// review.
void MotionCaptureWindow::rebuildAction() {
    if (!reviewing)
        return;
    const int start = timeline->trimStart;
    const int end = timeline->trimEnd;
    const double span = start < end ? takeTime(end) - takeTime(start) : 0.0;
    const bool loop = loopButton->isChecked();
    // The slider covers up to 40 percent of the trimmed span. At 25 with a span of 2 s the seam is
    // 0.25 * 0.4 * 2 = 0.2 s; a one-shot has no seam.
    const double seam = loop ? seamSlider->value() / 100.0 * 0.4 * span : 0.0;
    seamValueLabel->setText(QString::number(seam, 'f', 2) + QStringLiteral("s"));
    // facesLeft is passed by pointer, so this build can change it. rebuildFullTakeAction has to
    // follow, because it compares and uses the resulting value.
    action = buildActionFromTake(take, start, end, loop, seam, partSwitches, &facesLeft, false);
    rebuildFullTakeAction();
    trimOriginZ = 0;
    trimOriginY = 0;
    if (!fullTakeAction.frames.empty()) {
        // Clip time starts at 0 with the first take frame, so that frame's time is subtracted. The
        // root position found here is added back to poses of the trimmed action, which keeps the
        // played figure where it stands in the whole take.
        const PoseFrame origin = sampleClip(fullTakeAction, takeTime(start) - takeTime(0));
        trimOriginZ = origin.rootZ;
        trimOriginY = origin.rootY;
    }
    refreshPreview(false);
}

// Builds a clip of the untrimmed take, used for scrubbing and for fixed framing. The result is
// kept while frame count, facing and part switches stay the same, so dragging a trim handle or the
// seam slider does not normally rebuild it. The key does not look at the frames themselves;
// clearTake therefore resets it, or a new take of equal length could match.
void MotionCaptureWindow::rebuildFullTakeAction() {
    const int count = int(take.size());
    if (fullTakeKey.count == count && fullTakeKey.facesLeft == facesLeft &&
        fullTakeKey.switches == partSwitches && !fullTakeAction.frames.empty())
        return;
    fullTakeAction = MotionClip();
    fullTakeKey = {facesLeft, partSwitches, count};
    if (reviewing && count >= 2) {
        // The build gets a local copy, so the facing settled by the trimmed action is not changed
        // from here.
        bool facing = facesLeft;
        fullTakeAction =
            buildActionFromTake(take, 0, count - 1, false, 0, partSwitches, &facing, true);
        updatePreviewBounds();
    }
}

// The flip button reverses the detected facing: view 0 is used when exactly one of facesLeft and
// flip is set, and view 4 when both or neither are.
int MotionCaptureWindow::previewView() const {
    return facesLeft != flipButton->isChecked() ? 0 : 4;
}

// Joins the bounds of the whole take instead of using those of the current pose, so the figure
// keeps its scale and place while it plays. The result depends on the view and has to be redone
// after a flip.
void MotionCaptureWindow::updatePreviewBounds() {
    previewBounds = PoseSketchBounds{};
    const int view = previewView();
    for (const PoseFrame& frame : fullTakeAction.frames) {
        const PoseSketchBounds bounds = poseSketchBounds(frame, view);
        if (!bounds.valid)
            continue;
        // The first valid pose replaces the empty bounds; merging with their default values could
        // stretch the box to a place the figure never reaches.
        if (!previewBounds.valid) {
            previewBounds = bounds;
            continue;
        }
        previewBounds.minX = std::min(previewBounds.minX, bounds.minX);
        previewBounds.minY = std::min(previewBounds.minY, bounds.minY);
        previewBounds.maxX = std::max(previewBounds.maxX, bounds.maxX);
        previewBounds.maxY = std::max(previewBounds.maxY, bounds.maxY);
    }
    if (previewBounds.valid) {
        // Leaves a margin of 18 units on each side, so a box from 100 to 200 becomes 82 to 218.
        previewBounds.minX -= 18;
        previewBounds.minY -= 18;
        previewBounds.maxX += 18;
        previewBounds.maxY += 18;
    }
}

// Draws the pose that fits the current state: nothing outside the review, the take at the playhead
// while stopped, or the trimmed action while playing. The play timer passes true to move time on;
// other callers pass false and just redraw.
void MotionCaptureWindow::refreshPreview(bool advance) {
    const auto show = [this](const PoseFrame* pose) {
        // A stage of 700 by 400 gives 400 - 24 = 376; a very small stage still gets 160.
        const int size = std::max(160, std::min(stage->width(), stage->height()) - 24);
        stage->previewImage =
            pose ? renderPoseImage(*pose, previewView(), size, devicePixelRatioF(), previewBounds)
                 : QImage();
    };
    const auto atPlayhead = [this] {
        return sampleClip(fullTakeAction, takeTime(timeline->playhead) - takeTime(0));
    };
    if (!reviewing) {
        playTimer->stop();
        stage->previewImage = QImage();
    } else if (action.frames.empty()) {
        playTimer->stop();
        // A trim range that yields no action can still be scrubbed as long as the full take has a
        // clip.
        if (fullTakeAction.frames.empty()) {
            show(nullptr);
        } else {
            const PoseFrame pose = atPlayhead();
            show(&pose);
        }
    } else {
        if (advance && playTimer->isActive()) {
            // The step equals the 33 ms interval of the play timer.
            playPosition += 0.033;
            if (loopButton->isChecked()) {
                // Wraps and keeps the remainder: with a duration of 1.0, a position of 1.023
                // becomes 0.023. The check avoids fmod by zero, which gives NaN.
                if (action.duration > 0)
                    playPosition = std::fmod(playPosition, double(action.duration));
            } else if (playPosition > action.duration) {
                // A one-shot stops on its last frame. Because the timer is now inactive, the code
                // below takes the stopped branch and shows the take at the trim end.
                playPosition = action.duration;
                playTimer->stop();
                timeline->setPlayhead(timeline->trimEnd);
                updatePlayButton();
            }
        }
        PoseFrame pose;
        if (playTimer->isActive()) {
            // The playhead follows the take frame nearest the played time.
            const double target = takeTime(timeline->trimStart) + playPosition;
            // The strict comparison keeps the earlier frame on a tie. With frames at 0, 0.1 and
            // 0.2 s and a target of 0.14 s, the frame at 0.1 s wins.
            int nearest = timeline->trimStart;
            for (int index = timeline->trimStart; index <= timeline->trimEnd; ++index)
                if (std::abs(takeTime(index) - target) < std::abs(takeTime(nearest) - target))
                    nearest = index;
            timeline->setPlayhead(std::clamp(nearest, 0, int(take.size()) - 1));
            pose = sampleClip(action, playPosition);
            pose.rootZ += trimOriginZ;
            pose.rootY += trimOriginY;
        } else {
            // While stopped the playhead may lie outside the trim range, so the pose comes from
            // the full take; the trimmed action is used when there is no such clip.
            pose = fullTakeAction.frames.empty() ? sampleClip(action, playPosition) : atPlayhead();
        }
        show(&pose);
    }
    stage->update();
    if (!reviewing || action.frames.empty())
        updatePlayButton();
    updateStatus();
}

// Starts or stops playback. A request to play without a usable action ends up as a stop, so
// callers need not check first.
void MotionCaptureWindow::setPlaying(bool on) {
    if (on && reviewing && !action.frames.empty()) {
        const int start = timeline->trimStart;
        const int end = timeline->trimEnd;
        if (timeline->playhead < start || timeline->playhead > end)
            timeline->setPlayhead(start);
        // Playback resumes from the playhead, measured from the trim start: a playhead at 1.5 s
        // with a start at 0.5 s gives position 1.0.
        playPosition = std::max(0.0, takeTime(timeline->playhead) - takeTime(start));
        const double duration = action.duration;
        // A one-shot within 20 ms of its end starts over, so pressing play again after it has run
        // out replays it.
        if (!loopButton->isChecked() && duration > 0 && playPosition >= duration - 0.02)
            playPosition = 0;
        if (playPosition > duration)
            playPosition = 0;
        // The timer has to run before the refresh below, because refreshPreview uses isActive to
        // choose between the playing and the stopped pose.
        playTimer->start();
    } else {
        playTimer->stop();
    }
    updatePlayButton();
    refreshPreview(false);
}

void MotionCaptureWindow::updatePlayButton() {
    const bool playing = playTimer->isActive();
    playButton->setEnabled(reviewing && !action.frames.empty());
    playButton->setIcon(transportIcon(playing));
    playButton->setToolTip(playing ? tr("Stop") : tr("Play"));
}

// Preset 0 ticks all six parts; another value ticks the first four and clears the last two.
// updatingControls silences onPartToggled meanwhile, so the action is rebuilt once, after the last
// box is set.
void MotionCaptureWindow::applyBodyPreset(int preset) {
    updatingControls = true;
    for (int index = 0; index < 6; ++index)
        partChecks[std::size_t(index)]->setChecked(preset == 0 || index < 4);
    updatingControls = false;
    applyPartChecks();
}

void MotionCaptureWindow::onPartToggled(QCheckBox* box, bool on) {
    if (updatingControls)
        return;
    if (!on && std::none_of(partChecks.begin(), partChecks.end(),
                            [](const QCheckBox* check) { return check->isChecked(); })) {
        // One part always stays.
        const QSignalBlocker blocker(box);
        // With signals blocked, ticking the box again does not re-enter this method. partSwitches
        // still holds this state, so no rebuild is needed.
        box->setChecked(true);
        return;
    }
    applyPartChecks();
}

// Copies the boxes into the switches and lets the preset buttons follow. Indices 0 to 3 are head,
// torso and arms, 4 and 5 the legs. If one of the first four is off, neither preset is lit.
void MotionCaptureWindow::applyPartChecks() {
    for (int index = 0; index < 6; ++index)
        partSwitches[std::size_t(index)] = partChecks[std::size_t(index)]->isChecked();
    stage->partSwitches = partSwitches;
    const bool upper = partSwitches[0] && partSwitches[1] && partSwitches[2] && partSwitches[3];
    const bool legs = partSwitches[4] || partSwitches[5];
    for (const auto& [button, checked] :
         {std::pair{fullBodyButton, upper && legs}, std::pair{upperBodyButton, upper && !legs}}) {
        const QSignalBlocker blocker(button);
        // Auto-exclusive buttons cannot be unchecked one by one.
        button->setAutoExclusive(false);
        button->setChecked(checked);
        button->setAutoExclusive(true);
    }
    if (reviewing)
        rebuildAction();
    else
        stage->update();
}

// Writes its three results on OK alone, so Cancel leaves the caller's strings untouched. name is
// also the initial text and can come back empty, which saveAction checks afterwards.
bool MotionCaptureWindow::askShipDetails(QString& name, QString& group, QString& replaceId) {
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Ship with the app"));
    auto* form = new QFormLayout(&dialog);
    auto* nameField = new QLineEdit(name, &dialog);
    form->addRow(tr("Name"), nameField);
    auto* groupCombo = new QComboBox(&dialog);
    for (const char* word : {QT_TR_NOOP("Move"), QT_TR_NOOP("Idle"), QT_TR_NOOP("Jump"),
                             QT_TR_NOOP("Fight"), QT_TR_NOOP("Sit"), QT_TR_NOOP("Other")})
        groupCombo->addItem(tr(word), QString::fromLatin1(word));
    form->addRow(tr("Group"), groupCombo);
    auto* replaceCombo = new QComboBox(&dialog);
    // The empty id marks a new action; the remove handler below skips it for the same reason.
    replaceCombo->addItem(tr("New action"), QString());
    for (const QString& id : MotionLibrary::instance().shippedActionIds())
        replaceCombo->addItem(id, id);
    form->addRow(tr("Replace"), replaceCombo);
    auto* remove = new QPushButton(tr("Remove selected"), &dialog);
    form->addRow(QString(), remove);
    connect(remove, &QPushButton::clicked, &dialog, [this, replaceCombo] {
        const QString id = replaceCombo->currentData().toString();
        if (id.isEmpty())
            return;
        QString error;
        // Removal takes effect at once and is not undone by cancelling the dialog.
        if (MotionLibrary::instance().removeCapturedAction(id, &error)) {
            replaceCombo->removeItem(replaceCombo->currentIndex());
            emit capturesChanged();
        } else {
            statusLabel->setText(error);
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = nameField->text().trimmed();
    group = groupCombo->currentData().toString();
    replaceId = replaceCombo->currentData().toString();
    return true;
}

void MotionCaptureWindow::saveAction(bool ship) {
    if (action.frames.empty()) {
        statusLabel->setText(tr("Record an action before saving it."));
        return;
    }
    QString name = nameEdit->text().trimmed();
    QString group = QStringLiteral("Other");
    QString replaceId;
    if (ship && !askShipDetails(name, group, replaceId))
        return;
    // Checked after the dialog, because the name can be edited there.
    if (name.isEmpty()) {
        statusLabel->setText(tr("Name the action before saving it."));
        return;
    }
    QString error;
    if (!MotionLibrary::instance().saveCapturedAction(action, name, group, loopButton->isChecked(),
                                                      ship, replaceId, &error)) {
        statusLabel->setText(error);
        return;
    }
    // From here on, closing the window or recording again no longer asks about discarding. The
    // failure paths above return earlier and leave the flag as it was.
    unsaved = false;
    nameEdit->setText(name);
    statusLabel->setText(ship ? tr("Shipped. It is in the action library.")
                              : tr("Saved to your library."));
    emit capturesChanged();
}

// Sends the trimmed action with the facing the preview shows. It leaves the unsaved flag alone, so
// the window can still ask before dropping the take.
void MotionCaptureWindow::placeOnTimeline() {
    if (action.frames.empty()) {
        statusLabel->setText(tr("Trim a take before sending it."));
        return;
    }
    const bool facing = flipButton->isChecked() ? !facesLeft : facesLeft;
    QString error;
    // The call runs before error is read, and its text is shown when the call returns false.
    statusLabel->setText(
        Hub::instance()->motion().timelineActions().placeActionOnTimeline(action, facing, &error)
            ? tr("Placed on the timeline.")
            : error);
}
