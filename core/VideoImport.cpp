// Videos come in through the ffmpeg tool: stills and sound are extracted
// into a folder beside the project and imported as a linked sequence.
#include "core/Hub.h"

#include "core/ImageSequenceImport.h"
#include "core/ImportExportService.h"
#include "core/SceneProjectFiles.h"
#include "core/SoundServices.h"
#include "core/ToolSettingsService.h"
#include "core/frames/PlaybackService.h"
#include "io/ImageSequence.h"
#include "io/MediaTools.h"
#include "widgets/VideoImportRangeDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// An empty path and the name Untitled both count as a project that has not been saved.
bool hasProjectFile() {
    const QString path = sceneProjectFiles().getProjectPath();
    return !path.isEmpty() && path != QLatin1String("Untitled");
}

// True when the project has a file on disk, after offering to save it.
bool ensureProjectSavedForVideoImport(const MessageRunner& tell) {
    if (hasProjectFile())
        return true;
    // The path is checked again after saving because the import folder is built from it.
    if (sceneProjectFiles().saveAs() && hasProjectFile())
        return true;
    tell(QObject::tr("Import Video extracts frames next to your project file (in a "
                     "<project>_VideoImport folder).\n\nSave the project, then choose Import "
                     "Video again."),
         QObject::tr("Import Video Needs a Saved Project"));
    return false;
}

} // namespace

void ImportExportService::importVideo(bool) {
    if (m_hub.playback().playing)
        return;
    // The tool and the saved project are checked before the file dialog opens, so nobody picks a
    // video that could not be imported.
    if (findFfmpeg().isEmpty()) {
        m_importMessageRunner(ffmpegMissingMessage(), tr("Import Video"));
        return;
    }
    if (!ensureProjectSavedForVideoImport(m_importMessageRunner))
        return;
    const QString path = QFileDialog::getOpenFileName(
        nullptr, tr("Import Video"), m_hub.toolSettings().browseStartFolder(),
        tr("Video Files (*.mp4 *.mov *.m4v *.mkv *.avi *.webm);;All Files (*)"));
    if (path.isEmpty())
        return;
    m_hub.toolSettings().updateBrowseFolder(QFileInfo(path).absolutePath());
    importVideoFile(path);
}

// Returns the number of imported frames, or 0 when a step before the sequence import stops it. A
// result of 0 or less from that import is passed on as it is.
int ImportExportService::importVideoFile(const QString& path) {
    const QString title = tr("Import Video");
    // A frame rate of 0 or less would make no sense for extraction, so 1 is the lowest passed on.
    const int fps = std::max(m_hub.fps, 1);
    double start = 0;
    double duration = 0;
    // Fills start and duration with the chosen part. A refusal ends the import before anything is
    // written to disk.
    if (!chooseVideoRange(
            probeVideoDuration(path), m_videoRangeRunner,
            [&](const QString& text) { m_importMessageRunner(text, title); }, start, duration))
        return 0;

    const QFileInfo project(sceneProjectFiles().getProjectPath());
    // For a project file named scene with any extension, the root is scene_VideoImport in the same
    // folder, and each import gets its own folder under it, named after the video.
    const QString root = project.absolutePath() + QLatin1Char('/') + project.completeBaseName() +
                         QStringLiteral("_VideoImport");
    const QString folder = uniqueImportFolderPath(root, QFileInfo(path).completeBaseName());
    if (!QDir().mkpath(folder)) {
        m_importMessageRunner(tr("Could not create output folder:\n%1").arg(folder), title);
        return 0;
    }

    // Minimum and maximum are both 0, which makes Qt show a busy bar without a percentage.
    QProgressDialog progress(tr("Extracting video frames…"), tr("Cancel"), 0, 0);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QCoreApplication::processEvents();
    // Handed to both extractions. It keeps the window responsive and the Cancel button working
    // while they run, and returns false once the user has cancelled.
    const MediaToolPoll poll = [&progress] {
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    };
    // A cancelled import leaves nothing behind: the folder is this run's own.
    const auto cancelled = [&] {
        if (!progress.wasCanceled())
            return false;
        QDir(folder).removeRecursively();
        // rmdir removes an empty folder only, so the root stays when it still holds other imports.
        QDir().rmdir(root);
        return true;
    };

    QString error;
    if (!extractVideoFrames(path, folder, fps, &error, start, duration, poll)) {
        progress.close();
        if (!cancelled())
            m_importMessageRunner(tr("Frame extract failed:\n%1").arg(error), title);
        return 0;
    }
    progress.setLabelText(tr("Extracting audio…"));
    QCoreApplication::processEvents();
    const QString wav = folder + QStringLiteral("/audio.wav");
    QString audioError;
    // Sound is optional: a failure here does not end the import. The file has to exist as well,
    // because its path is handed to the sound service later.
    const bool audio =
        extractVideoAudio(path, wav, &audioError, start, duration, poll) && QFileInfo::exists(wav);
    // A cancel during the sound step shows up above merely as missing audio, so it is checked here
    // before any frame is imported.
    if (cancelled())
        return 0;
    progress.setLabelText(tr("Importing image sequence…"));
    QCoreApplication::processEvents();
    const QStringList frames = listExtractedFrames(folder);
    progress.close();
    if (frames.isEmpty()) {
        m_importMessageRunner(tr("No frames were extracted from the video."), title);
        return 0;
    }
    const int count = importImageSequenceFiles(frames, QFileInfo(path).completeBaseName());
    if (count <= 0) {
        // Cancelled or nothing linked: no frame uses the stills.
        QDir(folder).removeRecursively();
        QDir().rmdir(root);
        return count;
    }
    if (audio) {
        // The sound is set from the extracted file, so the import folder has to stay after a
        // successful import.
        soundServices().setSound(wav);
        m_hub.showTransientStatus(tr("Imported %1 frames at %2 fps with audio").arg(count).arg(fps),
                                  4000);
    } else {
        m_hub.showTransientStatus(
            tr("Imported %1 frames at %2 fps (no audio track)").arg(count).arg(fps), 4000);
        // The import has succeeded at this point, so the reason for the missing sound goes to the
        // log and not into a message.
        if (!audioError.isEmpty())
            qInfo("Import Video: audio extract skipped/failed: %s", qUtf8Printable(audioError));
    }
    return count;
}
