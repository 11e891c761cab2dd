// Single-frame exports: the current frame as an image file, the current frame
// as a new background, and the stop-motion captures as a numbered sequence.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/ExportServices.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneProjectFiles.h"
#include "core/StopMotionServices.h"
#include "core/ToolSettingsService.h"
#include "core/clips/ClipFrameResolution.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "io/ExportScalePopup.h"
#include "io/StartFolders.h"
#include "model/Image.h"
#include "model/ImageGroup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The suffix of the path picks the image format, so "Frame1.png" is written as PNG. The file
// appears under its name on commit(), after the whole image has been encoded.
bool saveImage(const QImage& image, const QString& path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           image.save(&file, QFileInfo(path).suffix().toLatin1().constData()) && file.commit();
}

// The first free "backgroundN.png" in the user's backgrounds folder.
QString nextBackgroundPath(const QString& folder) {
    // Gaps are filled first: with background1.png and background3.png present, the result is
    // background2.png. The folder must end in a slash, as the name is simply appended.
    for (int n = 1;; ++n) {
        const QString path = folder + QStringLiteral("background%1.png").arg(n);
        if (!QFileInfo::exists(path))
            return path;
    }
}

// The key being edited rendered opaque with the camera at full quality, at
// the scale given (the export scale in force when 0).
QImage renderEditedFrame(Hub& hub, OffscreenRender& render, double scale) {
    // The playback position may lie between keys, so it is turned into the key that the current
    // layer is being edited on before rendering.
    const int key = hub.frames().getKeyForFrameOrIndex(hub.playback().currentKey, hub.currentLayer);
    const ExportRenderState renderState(hub);
    // The scale is changed after renderState is built and before the render that uses it.
    if (scale > 0)
        render.setExportScale(scale);
    return render.renderExportFrame(key, true, false, true);
}

} // namespace

// Asks for the scale and then the path, and renders once both are known, so cancelling either
// dialog costs nothing. The bool argument is not used.
void ImportExportService::exportCurrentFrame(bool) {
    OffscreenRender* render = offscreen();
    if (!render)
        return;
    QWidget* parent = m_hub.mainWindow;
    const QString title = tr("Export Current Frame");
    ExportScalePopup popup(parent);
    popup.setSceneSize(m_hub.sceneWidth, m_hub.sceneHeight);
    if (popup.exec() != QDialog::Accepted)
        return;
    // The playhead counts from 0 while the name counts from 1, so at playhead 0 the suggestion is
    // "Frame1.png".
    const QString suggested =
        QDir(startFolder(m_hub.toolSettings().lastExportFolder, StartFolderUse::Pictures))
            .filePath(QStringLiteral("Frame%1.png").arg(m_hub.playback().playhead + 1));
    const QString path = QFileDialog::getSaveFileName(parent, title, suggested,
                                                      QStringLiteral("Image Files (*.png)"));
    if (path.isEmpty())
        return;
    // The popup gives a percentage and the renderer takes a factor: 50 becomes 0.5.
    const QImage image = renderEditedFrame(m_hub, *render, popup.scalePercent() / 100.0);
    if (image.isNull()) {
        QMessageBox::warning(
            parent, title,
            appendRenderErrorDetails(
                render->lastExportError(),
                tr("OpenGL rendering failed while exporting the current frame.")) +
                QStringLiteral("\n\n") +
                tr("Save the project, restart Vexlora and export again, at a smaller scale if the "
                   "frame is large; if it still fails, check that the computer's graphics driver "
                   "offers OpenGL."));
        return;
    }
    // saveImage covers opening, encoding and the final commit, so one message serves for all
    // three.
    if (!saveImage(image, path)) {
        QMessageBox::warning(
            parent, title,
            tr("The frame could not be written to \"%1\".\n\nCheck that you may write to that "
               "folder and that its disk has room, or choose another place, and export again.")
                .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The folder is remembered after the image is on disk; a failed export does not change where
    // the next one starts.
    m_hub.toolSettings().updateExportFolder(QFileInfo(path).absolutePath());
    showExportCompleted(parent, title, tr("Export completed successfully."), path);
}

// Makes the folder, finds a free name, renders and saves, then hands the saved file to the scene.
// Each step needs the one before it, and a failure ends the method before the signal is sent.
void ImportExportService::frameToBackground(bool) {
    OffscreenRender* render = offscreen();
    if (!render)
        return;
    QWidget* parent = m_hub.mainWindow;
    const QString title = tr("Make Background From Frame");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                           QStringLiteral("/Vexlora/Backgrounds/");
    // The folder has to exist before saveImage, since QSaveFile does not create missing folders.
    if (!QDir().mkpath(folder)) {
        QMessageBox::warning(parent, title,
                             tr("Could not create the backgrounds folder:\n%1")
                                     .arg(QDir::toNativeSeparators(folder)) +
                                 QStringLiteral("\n\n") +
                                 tr("Check that you may write to your Documents folder and that "
                                    "its drive has free space, then try again."));
        return;
    }
    const QString path = nextBackgroundPath(folder);
    // At the export scale in force (1 outside an export).
    const QImage image = renderEditedFrame(m_hub, *render, 0.0);
    if (image.isNull()) {
        QMessageBox::warning(
            parent, title,
            appendRenderErrorDetails(render->lastExportError(),
                                     tr("OpenGL rendering failed while rendering the frame.")));
        return;
    }
    // The order matters: the file must be complete on disk before its path is given to the scene,
    // and a failed save skips that call. Both failures share one message.
    if (!saveImage(image, path) || !m_hub.sceneKeys().addBackgroundImage(path)) {
        QMessageBox::warning(
            parent, title,
            tr("Could not save the background image:\n%1").arg(QDir::toNativeSeparators(path)) +
                QStringLiteral("\n\n") +
                tr("Check that its drive has free space and that you may write to that folder, "
                   "then try again."));
        return;
    }
    // Sent once the file exists and the scene has taken it as its background.
    emit backgroundSaved(path);
    m_hub.showTransientStatus(
        tr("The frame is the background now (%1).").arg(QFileInfo(path).fileName()), 4000);
}

namespace {

// The capture file name a frame of the stop-motion layer shows; empty when
// none of its image segments shows a capture.
QString captureNameAt(const Hub& hub, int layerIndex, int frame, int captureGroupId) {
    // Finds the key in force at the frame, with the frame's offset from it. The offset is needed
    // below, because a held key can show a different image on each of its frames.
    const KeyPosition at = hub.frames().findKeyForFrame(frame, layerIndex, true);
    const Layer& layer = hub.layers[std::size_t(layerIndex)];
    const auto key = layer.frames.find(at.key);
    // No key at or before the frame, or none stored under that number, means that the frame shows
    // no capture.
    if (at.key < 0 || key == layer.frames.end())
        return {};
    const int captures = stopMotionServices().stopMotionCaptureCount();
    for (const Figure& figure : key->second.figures) {
        for (const Segment& segment : figure.segments) {
            // Segments showing images of other groups are passed over; the first segment with a
            // named capture decides the result.
            if (segment.imageGroupId != captureGroupId)
                continue;
            int index = segment.imageIndex;
            // A negative index holds no image number of its own, so the image is worked out from
            // the key, the offset and the segment.
            if (index < 0)
                index =
                    resolveImageIndexAt(hub, at.key, at.offset, layerIndex, figure.id, segment.id);
            // Tested after the resolving step, which may itself give no usable index. A valid one
            // runs from 0 to captures - 1.
            if (index < 0 || index >= captures)
                continue;
            // An index within the capture group is not an index into hub.images, so it is
            // translated to a row there first. A negative row has no image.
            const int row = stopMotionServices().captureImageRow(index);
            if (row >= 0 && !hub.images[std::size_t(row)].captureFileName.isEmpty())
                return hub.images[std::size_t(row)].captureFileName;
        }
    }
    return {};
}

} // namespace

// Checks what the project holds before asking for a folder, so the user is not sent through a
// dialog for nothing. Then it walks the layer frame by frame and copies the files behind each
// capture shown.
void ImportExportService::exportStopMotionSequence() {
    QWidget* parent = m_hub.mainWindow;
    const QString title = tr("Export Stop Motion Sequence");
    const auto tell = [&](const QString& text) { QMessageBox::information(parent, title, text); };
    const int layerIndex = stopMotionServices().stopMotionLayerIndex();
    if (layerIndex < 0)
        return tell(tr("This project has no Stop Motion layer."));
    const QString captureFolder = stopMotionServices().captureFolder();
    if (captureFolder.isEmpty())
        return tell(tr("No stop-motion capture folder is available for this project."));
    const int groupIndex = stopMotionServices().stopMotionImageGroupIndex();
    // Also guards the lookup in imageGroups further down, which uses groupIndex without another
    // test.
    if (groupIndex < 0 || stopMotionServices().stopMotionCaptureCount() < 1)
        return tell(tr("There are no stop-motion captures to export."));
    const int length = m_hub.frames().getTotalFramesInLayer(layerIndex);
    if (length <= 0)
        return tell(tr("There are no stop-motion frames to export."));

    const QString projectName = exportProjectName(sceneProjectFiles().getProjectPath());
    const QString start =
        startFolder(m_hub.toolSettings().lastExportFolder, StartFolderUse::Pictures);
    const QString folder = QFileDialog::getExistingDirectory(
        parent, tr("Export Stop Motion Image Sequence"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;

    const int groupId = m_hub.imageGroups[std::size_t(groupIndex)].groupId;
    // The layer's length is the highest number the sequence can reach, so the padding is wide
    // enough even when every frame shows a capture.
    const int width = fileNumberWidth(1, length);
    const bool fromWebcam = stopMotionServices().capturesFromWebcam();
    // Captures may still be on their way to disk; waiting here lets their files be found and
    // copied whole.
    stopMotionServices().waitForCaptureWrites();
    QProgressDialog progress(tr("Exporting stop-motion sequence…"), tr("Cancel"), 0, length,
                             parent);
    progress.setWindowTitle(title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    int sequence = 0;
    int copied = 0;
    int missing = 0;
    bool cancelled = false;
    // Works by frame and not by capture: a capture held for three frames is copied three times
    // under three numbers, which keeps the timing of the animation.
    for (int i = 0; i < length; ++i) {
        progress.setValue(i);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (progress.wasCanceled()) {
            cancelled = true;
            break;
        }
        const QString name = captureNameAt(m_hub, layerIndex, i, groupId);
        // Frames without a capture take no number, so the sequence has no gaps from them: if
        // frames 0 and 2 show captures and frame 1 does not, they become 1 and 2.
        if (name.isEmpty())
            continue;
        const QStringList files =
            stopMotionServices().captureSourceFiles(captureFolder, name, fromWebcam);
        if (files.isEmpty()) {
            // A capture with no file at all counts once as missing and uses up no number.
            ++missing;
            continue;
        }
        // Raised once per frame, before its files are copied, so files of different types for one
        // capture share a number and differ in suffix.
        ++sequence;
        for (const QString& file : files) {
            const QString target = folder + QLatin1Char('/') + projectName + QLatin1Char('_') +
                                   fileNumberText(sequence, width) + QLatin1Char('.') +
                                   QFileInfo(file).suffix();
            // QFile::copy refuses to overwrite, so a file of that name from an earlier export is
            // removed first.
            QFile::remove(target);
            if (QFile::copy(file, target))
                ++copied;
            else
                ++missing;
        }
    }
    progress.setValue(length);
    progress.close();
    // Files copied before the cancel stay in the chosen folder, and the folder is not remembered.
    if (cancelled)
        return tell(tr("Export cancelled."));
    // Nothing copied is reported as a failure, whether the sources were absent or the copies could
    // not be written.
    if (copied == 0) {
        QMessageBox::warning(parent, title,
                             tr("No stop-motion image files could be exported.") +
                                 QStringLiteral("\n\n") +
                                 tr("Their files are missing from the project's capture folder, "
                                    "or the chosen folder cannot be written to. Check both, or "
                                    "choose another folder, and export again."));
        return;
    }
    // Reached when at least one file was copied, so the remembered folder is one that could be
    // written to.
    m_hub.toolSettings().updateExportFolder(folder);
    // The two counts can differ: 10 frames with two files each give 10 sequence frames and 20
    // files.
    QString text = tr("Exported %1 sequence frame(s) (%2 file(s)).").arg(sequence).arg(copied);
    if (missing > 0)
        text +=
            QLatin1Char('\n') + tr("%1 source file(s) were missing and were skipped.").arg(missing);
    showExportCompleted(parent, title, text, folder);
}
