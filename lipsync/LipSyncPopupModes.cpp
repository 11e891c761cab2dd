/*
 * Runs the popup in its two modes, applying lip sync from a sound or setting up a mouth for the
 * camera, and keeps its state consistent from opening to restoring. The run methods set the mode
 * flag, then showEvent resolves the target, takes a snapshot in setup mode, fills the controls and
 * refreshes the hint and buttons. whyApplyCannotRun is the one place that decides whether Apply is
 * enabled. restoreOriginalMouth writes the snapshot back, at most once per snapshot.
 */
#include "lipsync/LipSyncPopup.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "lipsync/LipSyncService.h"
#include "lipsync/RecognizerRun.h"
#include "motion/MotionService.h"
#include "sound/SoundClipPreview.h"
#include "sound/SoundService.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

// The flag has to be set before exec, because exec shows the dialog and showEvent reads the flag
// to choose its context. The call returns once the dialog closes.
void LipSyncPopup::runForLipSync() {
    fromMenuCommand = true;
    exec();
}

void LipSyncPopup::runForMouthSetup() {
    fromMenuCommand = false;
    exec();
}

// An empty path from the search means the program was not found. The search runs again on each
// call, so nothing here goes stale if the folder changes.
bool LipSyncPopup::rhubarbAvailable() const {
    return !findRhubarbExecutable(m_hub.lipSync().recognizerFolder()).isEmpty();
}

// Pairs with the start in showEvent, so the timer does not keep ticking behind a closed dialog.
void LipSyncPopup::hideEvent(QHideEvent* event) {
    liveTimer->stop();
    QDialog::hideEvent(event);
}

void LipSyncPopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    liveTimer->start();
    openFrame = std::max(m_hub.playback().playhead, 0);
    context = ClipSelectionContext();
    if (fromMenuCommand)
        m_hub.selection().resolveSelectionContext(context);
    else
        context = m_hub.lipSync().mouthSetupContext();
    // Mouth setup accepts a valid context even with zero frames, while the menu command also needs
    // at least one. Code that uses drawings therefore checks drawingCount as well as
    // hasDrawingTarget.
    hasDrawingTarget = context.valid && (!fromMenuCommand || context.frameCount > 0);
    drawingCount = context.valid ? context.frameCount : 0;

    restorePending = false;
    // The snapshot is taken before any control is loaded, so it holds the mouth as it was on
    // opening. Without a binding the fields fall back to false and 0. The source id is saved too,
    // so the restore goes to this source even if context changes later.
    if (!fromMenuCommand && hasDrawingTarget) {
        savedIsImageGroup = context.isImageGroup;
        savedSourceId = context.groupId;
        savedMouthSetup = m_hub.lipSync().mouthSetupOf(savedIsImageGroup, savedSourceId);
        const auto binding = m_hub.motion().selectedMotionBinding();
        savedMouthLips = binding && binding->mouthLips;
        savedMouthStyle = binding ? binding->mouthLipStyle : 0;
        savedOpenClosed = binding && binding->mouthOpenClosed;
        savedOpenButton = binding ? binding->mouthOpenButton : 0;
        restorePending = true;
    }
    fillSoundCombo();
    // While this flag is set, handlers such as onShapeSetChanged and commitMouthSetup return
    // early, so filling the controls cannot write a half-loaded setup back.
    updatingControls = true;
    loadMouthSetupControls();
    // With no drawings to assign but a segment that can take a generated mouth, the popup opens on
    // the generated kind. The style combo must be set here, before loadStyleLook reads it.
    if (fromMenuCommand && !hasDrawingTarget && m_hub.lipSync().hasGeneratedMouthTarget()) {
        mouthKind = 2;
        if (const auto binding = m_hub.motion().selectedMotionBinding()) {
            const QSignalBlocker blocker(styleCombo);
            selectComboData(styleCombo, binding->mouthLipStyle);
        }
    }
    loadStyleLook();
    // Rebuilding gives the rows their default drawings, so saved assignments have to be applied
    // afterwards or they would be overwritten.
    rebuildShapeRows();
    applySavedShapeAssignments();
    rebuildCustomKeysPage();
    updatingControls = false;
    updateModeAndHint();
    updateActionButtons();
}

void LipSyncPopup::fillSoundCombo() {
    const QSignalBlocker blocker(soundCombo);
    soundCombo->clear();
    for (const int id : m_hub.lipSync().lipSyncSoundClipIds(openFrame)) {
        QString name = soundClipDisplayName(m_hub, id);
        if (name.isEmpty())
            name = tr("Sound");
        const SoundClip* clip = m_hub.soundClips.findById(id);
        // Frames count from 0 inside and from 1 on screen, so a clip starting at 23 reads as frame
        // 24. An id with no clip shows frame 1.
        soundCombo->addItem(tr("%1  (frame %2)").arg(name).arg((clip ? clip->startFrame : 0) + 1),
                            id);
    }
    // The list keeps its order; the sound added last (a voice just recorded
    // or loaded for this mouth) is the one offered.
    int newest = -1;
    // Picks the highest id: for ids 4, 9 and 6 the result is index 1. An empty list leaves newest
    // at -1 and no entry is selected.
    for (int i = 0; i < soundCombo->count(); ++i)
        if (newest < 0 || soundCombo->itemData(i).toInt() > soundCombo->itemData(newest).toInt())
            newest = i;
    if (newest >= 0)
        soundCombo->setCurrentIndex(newest);
}

void LipSyncPopup::updateModeAndHint() {
    drawingsButton->setChecked(mouthKind == 0);
    morphButton->setChecked(mouthKind == 1);
    generatedButton->setChecked(mouthKind == 2);
    phonemesButton->setChecked(drawingAssign == 0);
    customButton->setChecked(drawingAssign == 1);
    const bool phonemes = mouthKind == 0 && drawingAssign == 0;
    const bool custom = mouthKind == 0 && drawingAssign == 1;
    shapeSetRow->setVisible(mouthKind == 0);
    shapeSetCombo->setVisible(phonemes);
    phonemesGroup->setVisible(phonemes);
    customKeysPanel->setVisible(custom);
    morphPanel->setVisible(mouthKind == 1);
    // Hidden in mouth setup, yet its choice still counts there: the hint below and
    // rebuildStopsPage both read it. onShapeSetChanged can set it from code.
    stopShapeSetCombo->setVisible(mouthKind == 1 && fromMenuCommand);
    generatedPanel->setVisible(mouthKind == 2);
    lipSyncInputPanel->setVisible(fromMenuCommand);
    cancelButton->setText(tr("Cancel"));
    cancelButton->setToolTip(fromMenuCommand
                                 ? QString()
                                 : tr("Put the mouth back to how it was when this window opened."));
    applyButton->setToolTip(fromMenuCommand ? QString()
                                            : tr("Keep this mouth for Follow and Record."));

    // Data value 1 stands for the Closed and Open set. An empty combo gives 0 and so counts as the
    // full set.
    const bool openClosed = shapeSetCombo->currentData().toInt() == 1;
    const bool stopsOpenClosed = stopShapeSetCombo->currentData().toInt() == 1;
    QString text;
    // The order of the branches matters. Narrow cases come before broad ones, and the later menu
    // branches leave out mouthKind because the generated kind is already handled here and the
    // drawing kinds are caught by phonemes and custom.
    if (mouthKind == 2 && fromMenuCommand)
        text = tr("Apply draws this mouth on the selected segment for every frame of the sound. "
                  "No camera needed.");
    else if (!fromMenuCommand && phonemes && openClosed)
        text = tr("Closed is the resting mouth. Open is the talking mouth. A button holds Open "
                  "while it is pressed.");
    else if (!fromMenuCommand && phonemes)
        text = tr("Choose the sounds you have. Off skips one, and the camera uses the closest "
                  "drawing. A wide mouth uses the open drawing.");
    else if (!fromMenuCommand && custom)
        text = tr("A missing shape uses the closest drawing. A wide mouth uses Open.");
    else if (!fromMenuCommand && mouthKind == 1 && stopsOpenClosed)
        text = tr("Assign Closed and Open. Release returns to Closed. A button on Open holds it "
                  "while pressed.");
    else if (!fromMenuCommand && mouthKind == 1)
        text = tr("Assign each stop to an expression. A frame switches when that expression "
                  "wins. A drawing follows how strong it is.");
    else if (!fromMenuCommand)
        text = tr("Pick a style. Follow and Record draw it from the camera.");
    else if (phonemes && openClosed)
        text = tr("Closed is the resting mouth. Open is every other sound.");
    else if (phonemes)
        text = tr("Off skips a sound. Apply uses the closest drawing you did set.");
    else if (custom)
        text = tr("A I uses Open. E uses Smile. O, U, and W Q use Round. M B P uses Closed. "
                  "Several sounds can share one drawing.");
    else if (stopsOpenClosed)
        text = tr("Assign Closed and Open. Rest and M B P use Closed. Every other sound uses "
                  "Open.");
    else
        text = tr("Assign each stop to a sound. A frame switches when the sound reaches that "
                  "stop. A drawing blends into it.");
    messageLabel->setText(text);
}

// Returns the first obstacle found, or an empty string when Apply may run. The target is checked
// before the sound and the recognizer, so the user first hears about what to select.
QString LipSyncPopup::whyApplyCannotRun() const {
    const auto& selection = m_hub.selection();
    // True when a figure is selected but no segment of it, which a negative selectedSegment marks.
    // It only changes the wording of the advice.
    const bool figureOnly = !selection.selectedFigureIds.empty() && selection.selectedSegment < 0;
    if (!fromMenuCommand && !hasDrawingTarget)
        return tr("Choose a segment that has images or a clip.");
    // Mouth setup ends here, since it needs neither a sound nor Rhubarb. The generated kind can
    // still be refused by the lip sync service.
    if (!fromMenuCommand)
        return mouthKind == 2 ? m_hub.lipSync().liveMouthRefusal() : QString();
    if (mouthKind == 2 && !m_hub.lipSync().hasGeneratedMouthTarget())
        return figureOnly ? tr("Apply needs a segment, not the whole figure: with the move tool, "
                               "click the end of the segment the mouth goes on.")
                          : tr("Select the segment the mouth should be drawn on.");
    if (mouthKind == 2)
        if (const QString refusal = m_hub.lipSync().generatedMouthRefusal(); !refusal.isEmpty())
            return refusal;
    if (mouthKind != 2 && !hasDrawingTarget)
        return figureOnly ? tr("Apply needs a segment, not the whole figure: with the move tool, "
                               "click the end of the segment that holds the mouth images.")
                          : tr("Select a segment that has images or a movie clip.");
    if (soundCombo->count() == 0)
        return tr("No sounds cover the current frame or start later in the scene.");
    if (!rhubarbAvailable())
        return tr("Rhubarb was not found next to the app. Place rhubarb (and its res folder) in a "
                  "“rhubarb” folder beside Vexlora.");
    return {};
}

// One string drives both the button and the text beside it, so a disabled Apply comes with its
// reason. Call this after changes to the target, mouth kind or sound list.
void LipSyncPopup::updateActionButtons() {
    const QString reason = whyApplyCannotRun();
    applyButton->setEnabled(reason.isEmpty());
    applyReason->setText(reason);
    playSoundButton->setEnabled(fromMenuCommand && soundCombo->count() > 0);
}

void LipSyncPopup::onPlaySoundClicked() {
    if (soundCombo->currentIndex() >= 0)
        m_hub.sound().previewSoundClip(soundCombo->currentData().toInt());
}

void LipSyncPopup::restoreOriginalMouth() {
    if (!restorePending)
        return;
    // Cleared before the setters run, so a second call, or one made while they run, does nothing.
    restorePending = false;
    MotionService& motion = m_hub.motion();
    motion.bindingEditor().setMouthStyle(savedMouthStyle);
    motion.bindingEditor().setMouthLips(savedMouthLips);
    motion.bindingEditor().setMouthOpenClosed(savedOpenClosed);
    motion.bindingEditor().setMouthOpenButton(savedOpenButton);
    LipSyncService& lipSync = m_hub.lipSync();
    // The setup is written only when it differs from the snapshot, which spares an untouched
    // source a needless write.
    if (!(lipSync.mouthSetupOf(savedIsImageGroup, savedSourceId) == savedMouthSetup))
        lipSync.setMouthSetup(savedIsImageGroup, savedSourceId, savedMouthSetup);
}
