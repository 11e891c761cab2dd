// The lip-sync service is made here: the recognizer run, the mouth, face,
// create-mouth and create-eyes dialogs, and the mouth and eye builders.
#include "lipsync/LipSyncService.h"

#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "lipsync/CreateEyesDialog.h"
#include "lipsync/CreateMouthDialog.h"
#include "lipsync/EyeBuilder.h"
#include "lipsync/GeneratedMouth.h"
#include "lipsync/LipSyncPopup.h"
#include "lipsync/MouthClip.h"
#include "lipsync/MouthCues.h"
#include "lipsync/RecognizerRun.h"
#include "model/MouthSetup.h"
#include "motion/MotionService.h"
#include "sound/SoundService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProgressDialog>

namespace {

// Finds the set-up in place inside the hub, so the caller can read or overwrite it there. Null
// means no image group or clip has that id. The pointer leads into the hub's own lists, so use it
// at once and don't keep it.
MouthSetup* storedMouthSetup(Hub& hub, bool isImageGroup, int id) {
    if (isImageGroup) {
        for (ImageGroup& group : hub.imageGroups)
            if (group.groupId == id)
                return &group.mouthSetup;
        return nullptr;
    }
    const int clip = hub.clips().getGroupIndex(id);
    return clip < 0 ? nullptr : &hub.groups[std::size_t(clip)].mouthSetup;
}

} // namespace

// The message runner starts as the plain box and is never left null, since setMessageRunner puts
// the box back for a null one. That is why showMessage can call it without a check.
LipSyncService::LipSyncService(Hub& hub)
    : HubService(hub)
    , m_messageRunner(showPlainMessageBox) {}

LipSyncService::~LipSyncService() {
    // The motion service reaches lip sync through this registration; it goes with the service.
    setFaceBuildServices(nullptr);
}

void LipSyncService::clearSceneState() {
    // An open create-mouth or create-eyes dialog would build on a figure and
    // key of the scene that is gone.
    QWidget* window = m_hub.mainWindow.data();
    // The face dialogs are made as children of the main window, so without a window there are none
    // to close.
    if (!window)
        return;
    // Rejecting ends a dialog without its accepted signal, so nothing is built, and its finished
    // signal still has it deleted.
    for (QDialog* dialog : window->findChildren<CreateMouthDialog*>())
        dialog->reject();
    for (QDialog* dialog : window->findChildren<CreateEyesDialog*>())
        dialog->reject();
}

void LipSyncService::setMessageRunner(MessageRunner runner) {
    m_messageRunner = runner ? std::move(runner) : MessageRunner(showPlainMessageBox);
}

QString LipSyncService::recognizerFolder() const {
    return m_recognizerFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : m_recognizerFolder;
}

// Works in a fixed order: find the recognizer, take the lock, write the WAV, clear old cues, run,
// read the cues, then tidy up. The lock is a local object, so each return after it is taken
// releases it.
bool LipSyncService::recognizeMouthCues(int soundClipId, QList<MouthCue>& cues, QString* error,
                                        const RecognizeOptions& options) {
    const QString executable = findRhubarbExecutable(recognizerFolder());
    if (executable.isEmpty()) {
        if (error)
            *error = tr("Rhubarb was not found next to the app.");
        return false;
    }
    const QString work = lipSyncWorkDir();
    // The work folder's files are one set for every running copy: another
    // copy's run would take this one's sound or give it its cues. A lock of
    // a copy that died is taken over; a long run's is not.
    QLockFile running(work + QStringLiteral("/run.lock"));
    running.setStaleLockTime(0);
    // A wait of 0 makes this answer at once instead of freezing the window until the other run
    // ends.
    if (!running.tryLock(0)) {
        if (error)
            *error = tr("Lip sync is running in another Vexlora window. Try again when it has "
                        "finished.");
        return false;
    }
    const QString wavPath = work + QStringLiteral("/temp.wav");
    const QString cuePath = work + QStringLiteral("/temp.dat");
    if (!writeLipSyncWav(soundClipId, wavPath, error))
        return false;
    // An earlier run's cues must never pass for this one's.
    QFile::remove(cuePath);

    RecognizerRun run;
    QProgressDialog progress(tr("Recognizing mouth shapes…"), tr("Cancel"), 0, 100,
                             QApplication::activeWindow());
    progress.setWindowTitle(tr("Lip Sync"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Without this the dialog would reset and hide itself on reaching 100, even if the run had not
    // returned yet.
    progress.setAutoReset(false);
    // A duration of 0 shows the dialog right away; by default it waits to see whether the work
    // will take long.
    progress.setMinimumDuration(0);
    // Both connections are made before the run starts, so that early progress is shown and an
    // early Cancel reaches it.
    connect(&run, &RecognizerRun::progressChanged, &progress, &QProgressDialog::setValue);
    connect(&progress, &QProgressDialog::canceled, &run, &RecognizerRun::cancel);
    const bool ran =
        run.run({executable, wavPath, cuePath, m_hub.fps, options.script, options.phonetic}, error);
    progress.close();
    // The command and the notes are handed over even when the run failed, so that a report can
    // tell what happened. They stay untouched when the method returned before the run.
    if (options.commandText)
        *options.commandText = run.lastCommandText();
    if (options.notes)
        *options.notes = run.notes();
    // The cue file is read only after a run that succeeded; a failed one keeps the error it has
    // already set.
    const bool recognized = ran && readMouthCues(cuePath, cues, error);
    // Kept while the lock holds: once it goes, another copy's run writes
    // its own sound in the work folder.
    if (options.keptWav && recognized) {
        const QString kept = work + QStringLiteral("/last_input.wav");
        // QFile::rename does not overwrite, so the WAV kept by an earlier run has to go first. The
        // caller's path is set only if the rename worked.
        QFile::remove(kept);
        if (QFile::rename(wavPath, kept))
            *options.keptWav = kept;
    }
    // After a successful rename nothing is left at this path and the call does nothing; otherwise
    // it clears the sound away.
    QFile::remove(wavPath);
    if (recognized && options.whileLocked)
        options.whileLocked();
    return recognized;
}

void LipSyncService::lipSyncCommand() {
    openLipSyncPopup(true);
}

void LipSyncService::openLipSyncPopup(bool fromMenu) {
    if (!m_hub.mainWindow)
        return;
    // The set-up path ends silently when no mouth is bound or the driven figure lacks that
    // segment. The menu path skips this check and opens regardless.
    if (!fromMenu) {
        const auto binding = m_hub.motion().selectedMotionBinding();
        if (!binding || binding->mouth < 0 ||
            m_hub.motion().motionDrivenFigure().segmentIndex(binding->mouth) < 0)
            return;
    }
    // The popup lives on the stack, so a runner must not return before the dialog is done with,
    // nor keep the reference.
    LipSyncPopup popup(m_hub, m_hub.mainWindow.data());
    popup.setFromMenuCommand(fromMenu);
    if (m_popupRunner)
        m_popupRunner(popup);
    else if (fromMenu)
        popup.runForLipSync();
    else
        popup.runForMouthSetup();
    // Its Play button may have started the clip; it stops however it closed.
    if (fromMenu)
        m_hub.sound().stopFrameSoundPreview();
}

// The template's body is in this source file, which is enough because its callers are here too.
// Using it for another dialog type from another source file would find no definition.
template <typename Dialog>
void LipSyncService::openFaceDialog(int layerIndex, int key, std::function<void(Dialog&)> apply) {
    QWidget* window = m_hub.mainWindow.data();
    if (!window)
        return;
    // The open dialog keeps the figure, segment, layer and key it was opened with; those of the
    // new call are dropped.
    if (auto* open = window->findChild<Dialog*>()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new Dialog(window);
    dialog->setModal(false);
    dialog->setWindowModality(Qt::NonModal);
    // The builders work on the hub's current layer and key, so these are swapped for the captured
    // ones and put back afterwards. Opened on layer 2, key 10 and accepted while the user is on
    // layer 0, key 30, it builds on 2 and 10 and leaves the user on 0 and 30. The callback is
    // captured by value, as this method has long returned by then.
    connect(dialog, &QDialog::accepted, this, [this, dialog, layerIndex, key, apply] {
        PlaybackService& playback = m_hub.playback();
        const int layerNow = m_hub.currentLayer;
        const int keyNow = playback.currentKey;
        m_hub.currentLayer = layerIndex;
        playback.currentKey = key;
        apply(*dialog);
        m_hub.currentLayer = layerNow;
        playback.currentKey = keyNow;
        m_hub.redrawCanvasAndTimeline();
    });
    // Deletion is put off to the event loop, so the dialog is still alive while the accepted
    // handler reads its choices.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
    dialog->raise();
}

// The callback holds ids, not pointers, because the figure may be moved in memory or removed while
// the modeless dialog is open.
void LipSyncService::openCreateMouthDialog(int figureId, int segmentId, int layerIndex, int key) {
    openFaceDialog<CreateMouthDialog>(layerIndex, key, [this, figureId, segmentId](auto& dialog) {
        m_hub.motion().faceClips().applyMouthClip(figureId, segmentId, dialog.style(),
                                                  dialog.look());
    });
}

void LipSyncService::openCreateEyesDialog(int figureId, int segmentId, int layerIndex, int key) {
    openFaceDialog<CreateEyesDialog>(layerIndex, key, [this, figureId, segmentId](auto& dialog) {
        m_hub.motion().faceClips().applyEyeClip(figureId, segmentId, dialog.style(),
                                                dialog.twoEyes() ? 1 : 0, dialog.options());
    });
}

void LipSyncService::showMessage(const QString& text, const QString& title) const {
    m_messageRunner(text, title);
}

MouthSetup LipSyncService::mouthSetupOf(bool isImageGroup, int id) const {
    const MouthSetup* stored = storedMouthSetup(m_hub, isImageGroup, id);
    return stored ? *stored : MouthSetup();
}

// The scene is marked modified only when a set-up was really replaced.
void LipSyncService::setMouthSetup(bool isImageGroup, int id, const MouthSetup& setup) {
    if (MouthSetup* stored = storedMouthSetup(m_hub, isImageGroup, id)) {
        *stored = setup;
        m_hub.markModified();
    }
}

// Each early return hands back a context that was not marked valid; the flag is set only once
// every check has passed.
ClipSelectionContext LipSyncService::mouthSetupContext() const {
    ClipSelectionContext context;
    const MotionService& motion = m_hub.motion();
    const int figureId = motion.motionTargetFigureId();
    const auto binding = motion.selectedMotionBinding();
    const int layer = m_hub.currentLayer;
    if (!binding || binding->mouth < 0 || !m_hub.isValidLayer(layer))
        return context;
    const int owner =
        m_hub.frames().findKeyForFrame(std::max(m_hub.playback().playhead, 0), layer, true).key;
    const auto& frames = m_hub.layers[std::size_t(layer)].frames;
    // The key is looked up again with find, so an owner that is not in the layer ends as a missing
    // figure instead of adding a key.
    const auto key = frames.find(owner);
    const Figure* figure = key == frames.end() ? nullptr : key->second.findFigure(figureId);
    const int segmentIndex = figure ? figure->segmentIndex(binding->mouth) : -1;
    if (segmentIndex < 0)
        return context;
    const Segment& segment = figure->segments[std::size_t(segmentIndex)];
    // A clip goes before an image group when a segment has both ids; -1 stands for none. An id
    // whose clip has no frames, or whose group has no images, leaves the context invalid.
    if (segment.segGroupId != -1) {
        const int clip = m_hub.clips().getGroupIndex(segment.segGroupId);
        if (clip < 0 || !m_hub.groups[std::size_t(clip)].hasFrames())
            return context;
        context.groupId = segment.segGroupId;
        context.frameCount = m_hub.groups[std::size_t(clip)].frameCount();
    } else if (segment.imageGroupId != -1) {
        const ImageGroup* group = findImageGroup(m_hub.imageGroups, segment.imageGroupId);
        if (!group || group->imageIds.empty())
            return context;
        context.isImageGroup = true;
        context.groupId = segment.imageGroupId;
        context.frameCount = int(group->imageIds.size());
    }
    context.valid = true;
    context.layerIndex = layer;
    context.figureId = figureId;
    context.segmentId = binding->mouth;
    // The figure is copied, so later edits to the layer's keys don't reach the context.
    context.figure = *figure;
    return context;
}

// The leading :: calls the free function of the same name. Without it the name would find this
// member, which would call itself without end.
Group LipSyncService::buildMouthClip(int clipId, int figureId, double length, int style,
                                     const MouthLook& look, const QString& name) const {
    return ::buildMouthClip(clipId, figureId, length, style, look, name);
}

// Forwards to the free function, with :: for the same reason as in buildMouthClip.
void LipSyncService::buildEyeClip(Group& clip, int figureId, double length, EyeStyle style,
                                  const EyeOptions& options, bool twoEyes) const {
    ::buildEyeClip(clip, figureId, length, style, options, twoEyes);
}

void LipSyncService::drawGeneratedMouth(Segment& segment, const std::vector<QPointF>& outerRing,
                                        const std::vector<QPointF>& innerRing, int style,
                                        const CartoonMouth& values, const MouthLook& look) const {
    ::drawGeneratedMouth(segment, outerRing, innerRing, style, values, look);
}
