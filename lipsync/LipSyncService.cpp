#include "lipsync/LipSyncService.h"

#include "core/Hub.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/ClipSelectionContext.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "lipsync/MouthCues.h"
#include "lipsync/MouthSetupLookup.h"
#include "lipsync/MouthShapes.h"
#include "lipsync/RecognizerRun.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProgressDialog>

namespace {

const MouthSetup* mouthSetupOf(const Hub& director, const ClipSelectionContext& selection) {
    if (selection.isImageGroup) {
        const ImageGroup* group = findImageGroup(director.imageGroups, selection.groupId);
        return group ? &group->mouthSetup : nullptr;
    }
    const int clip = director.clips().getGroupIndex(selection.groupId);
    return clip < 0 ? nullptr : &director.groups[std::size_t(clip)].mouthSetup;
}

} // namespace

LipSyncService::LipSyncService(Hub& director)
    : DirectorService(director)
    , m_messageRunner(showPlainMessageBox) {}

LipSyncService::~LipSyncService() = default;

void LipSyncService::setMessageRunner(MessageRunner runner) {
    m_messageRunner = runner ? std::move(runner) : MessageRunner(showPlainMessageBox);
}

QString LipSyncService::recognizerFolder() const {
    return m_recognizerFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : m_recognizerFolder;
}

QHash<QString, int> LipSyncService::shapeMapFor(const MouthSetup& setup, int drawingCount) {
    QHash<QString, int> map;
    for (const QString& key : phonemeKeys()) {
        const int drawing = setup.kind == MouthSetup::PhonemeDrawings
                                ? frameForPhoneme(setup, key, drawingCount)
                                : frameForPhonemeByRole(setup, key, drawingCount);
        if (drawing >= 0)
            map.insert(key, drawing);
    }
    if (map.contains(QStringLiteral("other")))
        map.insert(QStringLiteral("etc"), map.value(QStringLiteral("other")));
    return map;
}

bool LipSyncService::recognizeMouthCues(int soundClipId, QList<MouthCue>& cues, QString* error) {
    const QString executable = findRhubarbExecutable(recognizerFolder());
    if (executable.isEmpty()) {
        if (error)
            *error = tr("Rhubarb was not found next to the app.");
        return false;
    }
    const QString work = lipSyncWorkDir();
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
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    connect(&run, &RecognizerRun::progressChanged, &progress, &QProgressDialog::setValue);
    connect(&progress, &QProgressDialog::canceled, &run, &RecognizerRun::cancel);
    const bool ran =
        run.run({executable, wavPath, cuePath, m_director.fps, QString(), false}, error);
    progress.close();
    QFile::remove(wavPath);
    return ran && readMouthCues(cuePath, cues, error);
}

void LipSyncService::lipSync() {
    const QString title = tr("Lip Sync");
    ClipSelectionContext selection;
    m_director.selection().resolveSelectionContext(selection);
    if (!selection.valid) {
        m_messageRunner(tr("Select a segment with images or a clip."), title);
        return;
    }
    const int playhead = std::max(m_director.playback().playhead, 0);
    const std::vector<int> sounds = lipSyncSoundClipIds(playhead);
    if (sounds.empty()) {
        m_messageRunner(tr("Add a sound clip at or after the current frame to lip sync."), title);
        return;
    }
    MouthSetup setup;
    if (const MouthSetup* stored = mouthSetupOf(m_director, selection); stored && stored->present) {
        setup = *stored;
    } else {
        // An unset mouth takes its shapes from its drawings' file names.
        setup.kind = MouthSetup::PhonemeDrawings;
        for (int i = 0; i < selection.frameCount; ++i) {
            const QString key =
                matchShapeKey(normalizedDrawingName(mouthDrawingName(selection, i)), phonemeKeys());
            if (!key.isEmpty())
                setup.phonemes.try_emplace(key, i);
        }
    }
    const QHash<QString, int> shapeMap = shapeMapFor(setup, selection.frameCount);
    if (shapeMap.isEmpty()) {
        m_messageRunner(tr("The mouth has no drawings set up for its shapes. Name its images "
                           "after the shapes (for example mouth_ai.png, mouth_mbp.png) or set "
                           "the mouth up in the lip-sync dialog."),
                        title);
        return;
    }
    QList<MouthCue> cues;
    QString error;
    if (!recognizeMouthCues(sounds.front(), cues, &error) ||
        !applyLipSyncToShapes(selection, cues, &shapeMap, sounds.front(), playhead, &error))
        m_messageRunner(error, title);
}
