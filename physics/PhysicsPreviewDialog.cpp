/*
 * Tries out a physics bake on the real scene and uses snapshots to find the way back. The opening
 * snapshot is taken with the dialog; preview restores it before baking, then leaves a second
 * snapshot in the physics service, which clear returns to and apply uses as the state before the
 * undo step. The playback buttons and the slider move the Hub's own playhead, and a timer makes
 * the slider follow it. Cancel merely closes the dialog, so its owner must then call
 * restoreOpeningScene.
 */
#include "physics/PhysicsPreviewDialog.h"

#include "audio/TSoundOutputDevice.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "physics/PhysicsService.h"
#include "sound/SoundService.h"
#include "widgets/NumericLineEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>

// The scene, current key and selection are captured in the initializer list, before there is a
// control that could change them.
PhysicsPreviewDialog::PhysicsPreviewDialog(Hub& hub, int frameCount, QWidget* parent)
    : QDialog(parent)
    , m_hub(hub)
    , m_opening(PhysicsPreviewSnapshot::take(hub))
    , m_savedCurrent(hub.playback().currentKey)
    , m_savedSelection(hub.selection().selectedFrames) {
    setWindowTitle(tr("Physics Preview"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Frames:"), this), 0, 0);
    framesEdit = new NumericLineEdit(this);
    framesEdit->useIntegerValidator();
    framesEdit->setRange(1, 2000);
    framesEdit->setFixedWidth(100);
    // The count asked for shows even above what the validator lets one type.
    framesEdit->setText(QString::number(frameCount));
    grid->addWidget(framesEdit, 0, 1, 1, 2);
    auto* hint = new QLabel(tr("Preview bakes simulated frames into a temporary timeline state.\n"
                               "Apply keeps it; Cancel restores the original scene."),
                            this);
    hint->setWordWrap(true);
    grid->addWidget(hint, 1, 0, 1, 3);
    previewButton = new QPushButton(tr("Preview"), this);
    clearButton = new QPushButton(tr("Clear"), this);
    firstButton = new QPushButton(tr("First Frame"), this);
    playButton = new QPushButton(tr("Play/Pause"), this);
    lastButton = new QPushButton(tr("Last Frame"), this);
    slider = new QSlider(Qt::Horizontal, this);
    applyButton = new QPushButton(tr("Apply"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);
    grid->addWidget(previewButton, 2, 0);
    grid->addWidget(clearButton, 2, 1);
    grid->addWidget(firstButton, 3, 0);
    grid->addWidget(playButton, 3, 1);
    grid->addWidget(lastButton, 3, 2);
    grid->addWidget(slider, 4, 0, 1, 3);
    grid->addWidget(applyButton, 5, 1);
    grid->addWidget(cancelButton, 5, 2);
    setBakedButtons(false);
    refreshSlider();

    connect(previewButton, &QPushButton::clicked, this, &PhysicsPreviewDialog::preview);
    connect(clearButton, &QPushButton::clicked, this, &PhysicsPreviewDialog::clear);
    // The bounds are read at the click, so the jump follows the latest bake.
    connect(firstButton, &QPushButton::clicked, this, [this] { jumpTo(m_firstBaked); });
    connect(lastButton, &QPushButton::clicked, this, [this] { jumpTo(m_lastBaked); });
    connect(playButton, &QPushButton::clicked, this, [this] { m_hub.playback().togglePlay(); });
    connect(slider, &QSlider::valueChanged, this, [this](int frame) {
        m_hub.setPlayheadFrame(frame, true, false);
        tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
    });
    connect(applyButton, &QPushButton::clicked, this, &PhysicsPreviewDialog::apply);
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        stopPlayback();
        reject();
    });
    // Also covers Escape and the window's close button, which do not pass through the Cancel
    // handler.
    connect(this, &QDialog::finished, this, &PhysicsPreviewDialog::stopPlayback);
    auto* timer = new QTimer(this);
    // Polls 20 times a second, so the slider keeps up with playback and with changes to the
    // timeline's length.
    timer->setInterval(50);
    connect(timer, &QTimer::timeout, this, &PhysicsPreviewDialog::refreshSlider);
    timer->start();
}

void PhysicsPreviewDialog::setBakedButtons(bool on) {
    for (QPushButton* button : {clearButton, firstButton, lastButton, applyButton})
        button->setEnabled(on);
}

void PhysicsPreviewDialog::refreshSlider() {
    // An empty timeline counts as one frame, giving the range 0..0; 150 frames give 0..149.
    slider->setRange(0, std::max(m_hub.frames().getTotalFrames(), 1) - 1);
    const int playhead =
        std::clamp(m_hub.playback().playhead, slider->minimum(), slider->maximum());
    if (playhead != slider->value()) {
        // The playhead leads; the slider only follows it.
        const bool blocked = slider->blockSignals(true);
        // With signals on, this would run the slider's handler, which sets the playhead again.
        slider->setValue(playhead);
        slider->blockSignals(blocked);
    }
}

void PhysicsPreviewDialog::jumpTo(int frame) {
    // Both bounds are -1 until a bake succeeds and again after clear.
    if (frame < 0)
        return;
    m_hub.setPlayheadFrame(m_hub.frames().getKeyForFrameOrIndex(frame, m_hub.currentLayer), true,
                           false);
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_hub.playback().currentKey));
}

void PhysicsPreviewDialog::preview() {
    bool ok = false;
    // The text is parsed directly, so a starting count above 2000 still works. Text that is no
    // number, or a count below 1, leaves the scene untouched.
    const int n = framesEdit->text().toInt(&ok, 10);
    if (!ok || n <= 0)
        return;
    PhysicsService& physics = m_hub.physics();
    // Without this a second preview would bake on top of the first. The current key and selection
    // are saved again from the restored scene.
    m_opening.restore(m_hub);
    m_savedCurrent = m_hub.playback().currentKey;
    m_savedSelection = m_hub.selection().selectedFrames;
    // Must be taken before the bake, since clear and apply both treat it as the scene without
    // simulated frames.
    physics.previewBackup =
        std::make_unique<PhysicsPreviewSnapshot>(PhysicsPreviewSnapshot::take(m_hub));
    physics.previewActive = true;
    if (!physics.bakePhysicsFrames(n, false))
        return;
    // Counts on the bake leaving the current key at its first frame: from key 20, 150 frames end
    // at 169.
    m_firstBaked = m_hub.playback().currentKey;
    m_lastBaked = m_firstBaked + n - 1;
    refreshSlider();
    setBakedButtons(true);
}

void PhysicsPreviewDialog::clear() {
    PhysicsService& physics = m_hub.physics();
    if (!physics.previewActive || !physics.previewBackup)
        return;
    // The backup is kept after the restore; Apply is disabled below because no bake is left to
    // keep.
    physics.previewBackup->restore(m_hub);
    refreshSlider();
    m_firstBaked = m_lastBaked = -1;
    setBakedButtons(false);
}

void PhysicsPreviewDialog::stopPlayback() {
    // Playback and the sound device are checked separately, and there may be no device.
    if (m_hub.playback().playing)
        m_hub.playback().stopPlaying();
    if (TSoundOutputDevice* device = m_hub.sound().soundOutputDevice();
        device && device->isPlaying())
        device->stop();
}

void PhysicsPreviewDialog::apply() {
    stopPlayback();
    PhysicsService& physics = m_hub.physics();
    if (physics.previewActive) {
        physics.previewActive = false;
        // The whole bake undoes as one step, back to the scene before it.
        if (physics.previewBackup)
            recordBakeUndo(m_hub, *physics.previewBackup);
        // Released only after the undo step has been recorded from it.
        physics.previewBackup.reset();
        m_hub.markModified(sceneFramesChange());
        clearButton->setEnabled(false);
    }
    // Set before accept, which emits finished, so that applied() is already true for whoever
    // reacts to the closing.
    m_applied = true;
    accept();
}

void PhysicsPreviewDialog::restoreOpeningScene() {
    m_opening.restore(m_hub);
    m_hub.setPlayheadFrame(m_hub.frames().getKeyForFrameOrIndex(m_savedCurrent, m_hub.currentLayer),
                           true, false);
    // Written after the playhead has moved, so that the saved key and selection have the last
    // word. An empty saved selection becomes the current key alone: key 12 gives {12}.
    m_hub.playback().currentKey = m_savedCurrent;
    m_hub.selection().selectedFrames =
        m_savedSelection.empty() ? std::vector<int>{m_savedCurrent} : m_savedSelection;
    tellShowKey(m_hub.frames().keyIndexOf(m_hub.currentLayer, m_savedCurrent));
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    // Ends the preview state, after which clear returns at once.
    m_hub.physics().previewActive = false;
    m_hub.physics().previewBackup.reset();
}
