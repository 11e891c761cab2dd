// The animation export: a range of frames rendered offscreen and written as
// an MP4 with the soundtrack, an animated GIF, or numbered PNG files with the
// soundtrack beside them.
#include "core/Hub.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackWriterWav.h"
#include "core/CacheFolder.h"
#include "core/DirectorWindow.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneProjectFiles.h"
#include "core/SoundServices.h"
#include "core/ToolSettingsService.h"
#include "core/frames/FrameService.h"
#include "devices/GifWriter.h"
#include "devices/MfVideoExporter.h"
#include "devices/VideoEncodeQueue.h"
#include "io/ExportDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace {

// Frames rendered ahead of the video encoder: eight at 1080p, so that a
// render that runs ahead while the encoder is busy does not wait for it,
// and fewer at larger sizes so that the waiting frames hold as much memory
// as eight of 1080p at most.
int framesAheadOfEncoder(const QSize& frame) {
    // The budget is 8 * 1920 * 1080 * 4 = 66,355,200 bytes, counting four bytes a pixel. A
    // 2560x1440 frame takes 14,745,600 bytes, so 4.5 is cut to 4 frames. At 3840x2160 the quotient
    // is 2 and the lower bound raises it to 3. Taking at least one pixel a side keeps the divisor
    // above zero for an empty size.
    constexpr double waitingBytes = 8.0 * 1920 * 1080 * 4;
    const double frameBytes = 4.0 * std::max(1, frame.width()) * std::max(1, frame.height());
    return std::clamp(int(waitingBytes / frameBytes), 3, 8);
}

// GIF frames wait in the cache folder under a fixed name: a '%' of a project
// name must never reach the writer's pattern.
const QString gifFramePattern = QStringLiteral("/export_frame_%04d.png");

// The test ignores case, so "clip.MP4" stays as it is, while "clip.v2" becomes "clip.v2.mp4"
// because another ending is kept as part of the name.
QString withSuffix(const QString& path, const QString& suffix) {
    return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failed open, encode
// or commit returns false without leaving a half-written PNG at the path.
bool savePng(const QImage& image, const QString& path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

// A file that is already gone is no problem, as the result of the removal is ignored.
void removeFiles(const QStringList& files) {
    for (const QString& file : files)
        QFile::remove(file);
}

// Goes through the whole planned range instead of the frames really written, so a run that stopped
// early is covered too. The numbers start at 1 like the loop of runAnimationExport; both must
// build names from the same pattern.
void cleanupGifTempFrames(const QString& folder, int count) {
    for (int n = 1; n <= count; ++n)
        QFile::remove(framePathFromPattern(folder + gifFramePattern, n));
}

} // namespace

// When the renderer itself works on the processor, the encoder is given a quarter of the threads,
// rounded up, and at least two: 16 threads give 19 / 4 = 4, and 4 threads give 1, raised to 2.
// Otherwise the result is 0, which sets no count here.
int encoderThreadsBeside(const OffscreenRender& render) {
    return render.rendersOnProcessor() ? std::max(2, (QThread::idealThreadCount() + 3) / 4) : 0;
}

// Fills the dialog from the scene before exec() blocks, and starts the export while the dialog
// still exists, since the settings are read from it. Without an installed renderer the dialog does
// not open.
void ImportExportService::exportAnimation(int format) {
    if (!offscreen())
        return;
    ExportDialog dialog(m_hub.mainWindow);
    dialog.setSceneSize(m_hub.sceneWidth, m_hub.sceneHeight);
    dialog.setTotalFrames(m_hub.frames().getMaxFrameCount());
    dialog.setProjectName(exportProjectName(sceneProjectFiles().getProjectPath()));
    dialog.setExportFolder(m_hub.toolSettings().lastExportFolder);
    dialog.setFps(m_hub.fps);
    dialog.setInitialFormat(format);
    if (dialog.exec() == QDialog::Accepted)
        runAnimationExport(dialog.settings());
}

// Checks the range and destination, prepares folders and sound, then renders frame by frame. Video
// frames go through a queue to the encoder, while GIF and sequence frames are saved as PNG files
// first. The flags cancelled, errorShown and failed decide at the end which message is shown and
// whether the saved frames are removed.
void ImportExportService::runAnimationExport(const ExportSettings& settings) {
    OffscreenRender* render = offscreen();
    if (!render)
        return;
    QWidget* parent = m_hub.mainWindow;
    const int format = settings.format;
    const int total = m_hub.frames().getMaxFrameCount();
    // The settings count frames from 1 with both ends included; here first is 0-based and end is
    // one past the last. Frames 5 to 10 give first 4, end 10 and count 6, which renders the
    // indexes 4 to 9.
    const int first = settings.allFrames ? 0 : settings.fromFrame - 1;
    const int end = settings.allFrames ? total : settings.toFrame;
    const int count = end - first;
    // A reversed range, a start below frame 1 or an empty destination ends the export before a
    // folder is made.
    if (count <= 0 || first < 0 || settings.destination.isEmpty())
        return;
    const int percent = settings.outputScalePercent(m_hub.sceneWidth, m_hub.sceneHeight);
    // Video is always opaque.
    const bool transparent = settings.transparent && format != ExportSettings::Video;
    const QString projectName = exportProjectName(sceneProjectFiles().getProjectPath());
    const int fps = m_hub.fps;

    const QString title = format == ExportSettings::Video           ? tr("Export Video")
                          : format == ExportSettings::Gif           ? tr("Export Gif")
                          : format == ExportSettings::ImageSequence ? tr("Export Image Sequence")
                                                                    : tr("Export");
    const auto warn = [&](const QString& text) { QMessageBox::warning(parent, title, text); };

    // One of these two is filled, depending on the format. An empty outputPath is what marks a
    // sequence when the folder is worked out below.
    QString outputPath;
    QString sequenceFolder;
    if (format == ExportSettings::Video || format == ExportSettings::Gif)
        outputPath = withSuffix(settings.destination, format == ExportSettings::Video
                                                          ? QStringLiteral(".mp4")
                                                          : QStringLiteral(".gif"));
    else if (format == ExportSettings::ImageSequence)
        sequenceFolder = settings.destination.endsWith(QLatin1Char('/'))
                             ? settings.destination
                             : settings.destination + QLatin1Char('/');
    // The chosen folder is made when missing, and remembered only once it exists.
    const QString folder = outputPath.isEmpty() ? QDir(sequenceFolder).absolutePath()
                                                : QFileInfo(outputPath).absolutePath();
    // mkpath also succeeds when the folder is already there, so this branch means that it could
    // not be made.
    if (!QDir().mkpath(folder)) {
        warn(tr("The folder \"%1\" could not be created.\n\nChoose another destination with "
                "Browse… and export again.")
                 .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    m_hub.toolSettings().updateExportFolder(folder);

    // This run's own: another copy's export has its own frames and soundtrack.
    const QString cacheFolder = runCacheFolder();
    // An image sequence is written straight to its destination, so it can go on without a cache
    // folder; the video's soundtrack and the GIF's frames need one.
    if (format != ExportSettings::ImageSequence && cacheFolder.isEmpty()) {
        warn(tr("The temporary folder for the export could not be created.\n\nCheck that your "
                "home folder's drive has free space and export again."));
        return;
    }

    // The soundtrack, cut to the range unless every frame is exported.
    QString soundtrackPath;
    if (format == ExportSettings::Video || format == ExportSettings::ImageSequence) {
        // The mix is rebuilt before it is asked for, so that the exported sound matches the scene
        // as it is now.
        soundServices().rebuildSceneSoundtrack();
        if (soundServices().hasSceneSoundtrack()) {
            const QString path = format == ExportSettings::Video
                                     ? cacheFolder + QStringLiteral("/soundtrack.wav")
                                     : sequenceFolder + QStringLiteral("soundtrack.wav");
            // The shared pointer keeps the mix alive until it has been cut and saved. The frame
            // range is turned into seconds by the frame rate: first 48 and end 96 at 24 fps cut
            // from 2.0 to 4.0. A rate below 1 skips the cut, which avoids dividing by zero.
            const std::shared_ptr<const TSoundTrack> track = soundServices().mixedSoundtrack();
            std::unique_ptr<TSoundTrack> cut;
            if (!settings.allFrames && fps >= 1)
                cut = track->extractSeconds(double(first) / fps, double(end) / fps);
            // Without a WAV the export goes on silent.
            if (TSoundTrackWriterWav(path).save(cut ? *cut : *track))
                soundtrackPath = path;
        }
    }

    const int width = fileNumberWidth(settings.fileNumberStart, count);
    const ExportRenderState renderState(m_hub);
    // The percentage becomes a factor, 50 giving 0.5. It must be set before renderedSize reads it
    // back below, or the encoder would be opened for a size other than that of the frames.
    render->setExportScale(percent / 100.0);

    QProgressDialog progress(format == ExportSettings::Video ? tr("Exporting Video")
                             : format == ExportSettings::Gif ? tr("Exporting Gif")
                             : format == ExportSettings::ImageSequence
                                 ? tr("Exporting Image Sequence")
                                 : tr("Exporting"),
                             tr("Cancel"), 0, 100, parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    progress.setMinimumDuration(0);
    // Both are switched off so that the dialog stays up until this method is done with it,
    // whatever value it reaches.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    progress.setValue(0);
    // Rendering is driven from this thread, so the dialog gets a chance to paint before the first
    // frame.
    QCoreApplication::processEvents();
    // Moves the bar and lets the window repaint between the long finishing steps; an empty label
    // keeps the text shown.
    const auto step = [&progress](int value, const QString& label = QString()) {
        if (!label.isEmpty())
            progress.setLabelText(label);
        progress.setValue(value);
        QCoreApplication::processEvents();
    };

    const QSize rendered = renderedSize(m_hub.sceneWidth, m_hub.sceneHeight, render->exportScale());
    std::unique_ptr<VideoEncodeQueue> video;
    QString error;
    bool cancelled = false;
    bool errorShown = false;
    bool failed = false;
    // Holds the files saved by this run, so that a stopped export can remove them.
    QStringList written;
    // A video that failed without a reason of its own says so plainly.
    const auto videoFailed = [&] {
        failed = true;
        if (error.isEmpty())
            error = tr("The video export failed.");
    };
    if (format == ExportSettings::Video) {
        MfVideoExporter::Handle started;
        // An odd side grows by one pixel, 853 to 854, because common video formats store colour
        // for pairs of pixels and need even sides.
        if (MfVideoExporter::start(started, rendered.width() + rendered.width() % 2,
                                   rendered.height() + rendered.height() % 2, double(fps),
                                   soundtrackPath, outputPath, &error,
                                   encoderThreadsBeside(*render))) {
            // The queue takes over the started encoder, so from here on it is finished or aborted
            // through the queue. A start that fails leaves video null and sets failed, which keeps
            // the render loop from running.
            video = std::make_unique<VideoEncodeQueue>(std::move(started),
                                                       framesAheadOfEncoder(rendered));
        } else {
            videoFailed();
        }
    }

    // A video's frames are read and encoded while the next ones render: the
    // encoder's failure, or a frame that could not be read, reaches this
    // loop from the reader's thread.
    std::mutex encodeMutex;
    // encodeError and encodeFailed are shared with the reader's thread and are touched under
    // encodeMutex while frames are in flight; failed and error belong to this thread.
    QString encodeError;
    bool encodeFailed = false;
    // Called with each queued frame once it is read back. It captures locals of this method by
    // reference, so the queue has to be drained before the method returns. A null image skips the
    // push and counts as a failure.
    const auto encode = [&](const QImage& image) {
        QString pushError;
        if (!image.isNull() && video->push(image, &pushError))
            return;
        const std::lock_guard lock(encodeMutex);
        // The first failure keeps its message; later frames often fail as a result of it and would
        // hide the cause.
        if (!encodeFailed)
            encodeError =
                image.isNull()
                    ? tr("A rendered frame could not be read back from the graphics card, so the "
                         "video was not finished.\n\nClose other programs that draw with the "
                         "graphics card, or export at a smaller size, and export again.")
                    : pushError;
        encodeFailed = true;
    };
    // Copies a failure from the reader's thread into failed and error, where the loop and the
    // final messages look.
    const auto encodingFailed = [&] {
        const std::lock_guard lock(encodeMutex);
        if (encodeFailed) {
            failed = true;
            error = encodeError;
        }
        return encodeFailed;
    };

    // A frame that could not render, queued or in line, says so with the
    // renderer's details.
    const auto warnFrameNotRendered = [&](int number) {
        warn(appendRenderErrorDetails(
            render->lastExportError(),
            tr("OpenGL rendering failed while exporting frame %1.").arg(number)));
        // Marks that the user has been told, so that the end of the export shows no second
        // message.
        errorShown = true;
    };

    // p counts from 1, so the frame rendered is first + p - 1. The loop does not start when the
    // encoder failed to open.
    for (int p = 1; p <= count && !failed; ++p) {
        // Lets a click on Cancel arrive before it is tested, once per frame.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        // Held at 97 so that the finishing steps can still show 98 and 99. Frame 50 of 200 gives
        // 25.
        progress.setValue(std::min(97, int(double(p) / count * 100.0)));
        // The number used in file names and messages: with a start of 10, the first frame is 10.
        const int number = settings.fileNumberStart - 1 + p;
        if (format == ExportSettings::Video) {
            if (encodingFailed())
                break;
            // Queuing returns before the frame is encoded, so success here says nothing of the
            // encoder; its failures show up in encodingFailed on a later turn or after the loop.
            if (render->queueExportFrame(first + p - 1, true, transparent, true, encode))
                continue;
            warnFrameNotRendered(number);
            break;
        }
        const QImage image = render->renderExportFrame(first + p - 1, true, transparent, true);
        if (image.isNull()) {
            warnFrameNotRendered(number);
            break;
        }
        // Sequence files carry the user's numbering. GIF frames are numbered by p from 1 whatever
        // start was chosen, as their pattern and cleanup expect.
        const QString file = format == ExportSettings::ImageSequence
                                 ? sequenceFolder + projectName + QLatin1Char('_') +
                                       fileNumberText(number, width) + QStringLiteral(".png")
                                 : framePathFromPattern(cacheFolder + gifFramePattern, p);
        if (!savePng(image, file)) {
            warn(format == ExportSettings::ImageSequence
                     ? tr("Frame %1 could not be saved in \"%2\".\n\nCheck that the drive has "
                          "free space and that you may write there, or choose another "
                          "destination, and export again.")
                           .arg(number)
                           .arg(QDir::toNativeSeparators(folder))
                     : tr("Frame %1 could not be saved in the temporary folder \"%2\".\n\nFree "
                          "some space on that drive and export again.")
                           .arg(number)
                           .arg(QDir::toNativeSeparators(cacheFolder)));
            errorShown = true;
            break;
        }
        // Added after a successful save, so the list has no file that was not written.
        written.append(file);
    }

    if (format == ExportSettings::Video && video) {
        // Every queued frame reaches the encoder, or the failure says why.
        render->waitForQueuedExportFrames();
        // Asked once more after the wait, because the last queued frames can fail after the loop's
        // own check.
        encodingFailed();
        if (failed)
            videoFailed();
        // A file is finished from a complete run of frames only; otherwise the encoder is aborted.
        if (cancelled || errorShown || failed) {
            video->abort();
        } else {
            step(98, tr("Finalizing Video - Please wait."));
            if (!video->finish(&error))
                videoFailed();
            step(99);
        }
    } else if (format == ExportSettings::Gif && !cancelled && !errorShown) {
        step(98, tr("Finalizing Gif - Please wait."));
        // Builds the GIF from the PNG frames in the cache folder, so they may not be removed
        // before this returns. A frame rate of 0 or less falls back to 12.
        if (!exportAnimatedGif(cacheFolder + gifFramePattern, count, 100, fps > 0 ? fps : 12.0,
                               true, transparent, outputPath, &error)) {
            failed = true;
            if (error.isEmpty())
                error = tr("The GIF export failed.");
        }
        step(99);
    }

    if (format == ExportSettings::Gif)
        cleanupGifTempFrames(cacheFolder, count);
    // The writers replace an existing output only once it is complete, so
    // a failure or cancel leaves the user's older file as it was.
    if (cancelled || errorShown) {
        removeFiles(written);
        // When an error message was already shown, the notice about the cancel is left out.
        if (cancelled && !errorShown)
            QMessageBox::information(parent, title, tr("Export cancelled."));
    } else if (failed) {
        removeFiles(written);
        warn(error);
    } else {
        // The progress window goes away before the completion message opens.
        progress.close();
        showExportCompleted(parent, title, tr("Export completed successfully."),
                            format == ExportSettings::ImageSequence ? sequenceFolder : outputPath);
    }
    // Comes last because the video's soundtrack lies in this folder and the encoder must be done
    // with it.
    removeCacheFiles(cacheFolder);
}
