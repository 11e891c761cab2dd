// Rebuilding the stop-motion layer from the stills of a folder: after
// captures were taken elsewhere, the project file was lost, or a folder of
// stills is to become the layer. One key per readable still, one undo step.
#include "core/Hub.h"

#include "core/Director.h"
#include "core/ImageIds.h"
#include "core/ImageSequenceImport.h"
#include "core/SceneNotices.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/LayerKeysSnapshot.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "io/ImageSequence.h"
#include "io/StartFolders.h"
#include "model/ImageReading.h"
#include "stopmotion/CaptureFiles.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionProjectFiles.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>
#include <numeric>

namespace {

// Goes by the suffix alone, in either case. Whether the file can be read is found out later from
// its header.
bool isStillImageFile(const QString& name) {
    static const QStringList suffixes = {QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                         QStringLiteral("png"),  QStringLiteral("tif"),
                                         QStringLiteral("tiff"), QStringLiteral("webp"),
                                         QStringLiteral("bmp")};
    return suffixes.contains(QFileInfo(name).suffix().toLower());
}

QStringList listStillImageFiles(const QString& folder) {
    const QDir dir(folder);
    QStringList files;
    // The listing is left unsorted because orderImageFiles decides the order, and that order
    // becomes the order of the keys. Subfolders are not searched.
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (isStillImageFile(entry.fileName()))
            files.append(entry.absoluteFilePath());
    }
    return orderImageFiles(files);
}

// The stills of a capture root are in its "Images"; a folder of stills
// belongs to the capture root above it.
std::pair<QString, QString> resolveStopMotionImagesFolder(const QString& chosen) {
    // Returns the stills' folder and the capture root. Choosing /work/shoot, which has an "Images"
    // folder, gives /work/shoot/Images and /work/shoot; choosing /work/shoot/Images itself gives
    // the same pair.
    const QDir dir(chosen);
    if (dir.exists(QStringLiteral("Images")))
        return {QDir(dir.absoluteFilePath(QStringLiteral("Images"))).absolutePath(),
                dir.absolutePath()};
    const QFileInfo info(dir.absolutePath());
    return {info.absoluteFilePath(), info.absolutePath()};
}

// The header's size alone, no decoding.
QSize imageFileSize(const QString& path) {
    QImageReader reader(path);
    return orientedImageSize(reader);
}

// A name in the folder for a still: its own, unless another file holds that
// name already.
QString freeTargetName(const QString& folder, const QString& source) {
    const QFileInfo info(source);
    QString name = info.fileName();
    // The folder must end in a slash. If a different shot.jpg is there, shot_1.jpg is tried, then
    // shot_2.jpg. A file with the same contents ends the search too, so rebuilding again from the
    // same stills reuses the earlier copies instead of adding more.
    for (int n = 1; QFileInfo::exists(folder + name) && !sameFileContents(folder + name, source);
         ++n)
        name = QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
    return name;
}

} // namespace

// The dialogs are held as replaceable functions, so the rebuild can run with other answers than a
// user's. An empty folder means cancelled, and Cancel is the default button because a Yes replaces
// the timeline.
StopMotionService::RebuildPrompts StopMotionService::RebuildPrompts::standard() {
    RebuildPrompts prompts;
    prompts.chooseFolder = [](const QString& title, const QString& start) {
        return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
    };
    prompts.confirm = [](const QString& title, const QString& text) {
        return QMessageBox::question(nullptr, title, text, QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    };
    // Takes the text first and the title second, the reverse of QMessageBox.
    prompts.inform = [](const QString& text, const QString& title) {
        QMessageBox::information(nullptr, title, text);
    };
    return prompts;
}

// Settles which folder to use and leaves the work to rebuildStopMotionFrom. Does nothing during
// playback.
void StopMotionService::rebuildStopMotionFromFolder() {
    if (m_hub.playback().playing)
        return;
    StopMotionSession* session = StopMotionSession::instance();
    // Captures still being written must be on disk before the folder is listed.
    session->stopMotion()->waitForPendingWrites();
    const QString title = tr("Rebuild Stop Motion");
    QString start = m_hub.toolSettings().lastBrowseFolder;
    const QString storeRoot = session->store().root();
    // The capture folder in use comes first, then the last browsed folder. If that does not exist,
    // a saved project's own folder is used, and the pictures folder as the last resort.
    if (!storeRoot.isEmpty() && QFileInfo(storeRoot).isDir())
        start = storeRoot;
    const QString projectPath = m_projectFiles.getProjectPath();
    if ((start.isEmpty() || !QFileInfo::exists(start)) && !projectPath.isEmpty() &&
        projectPath != QLatin1String("Untitled"))
        start = QFileInfo(projectPath).absolutePath();
    if (start.isEmpty() || !QFileInfo::exists(start))
        start = startFolder({}, StartFolderUse::Pictures);

    const QString chosen =
        rebuildPrompts.chooseFolder(tr("Rebuild Stop Motion from Images Folder"), start);
    if (chosen.isEmpty())
        return;
    m_hub.toolSettings().updateBrowseFolder(chosen);
    rebuildStopMotionFrom(chosen);
}

// All that can fail or be declined, from finding stills to copying them, comes before the first
// edit of the scene. A false return thus leaves layers, image groups and images as they were. Keep
// new checks above that point.
bool StopMotionService::rebuildStopMotionFrom(const QString& chosen) {
    StopMotionSession* session = StopMotionSession::instance();
    const QString title = tr("Rebuild Stop Motion");
    const QString projectPath = m_projectFiles.getProjectPath();
    const auto [imagesFolder, chosenRoot] = resolveStopMotionImagesFolder(chosen);
    const QStringList files = listStillImageFiles(imagesFolder);
    if (files.isEmpty()) {
        rebuildPrompts.inform(tr("No image files were found in:\n%1").arg(imagesFolder), title);
        return false;
    }
    // Asks not only about captures: figures on a stop-motion layer would be replaced as well, even
    // with no capture in the group.
    bool hasCaptures = stopMotionCaptureCount() > 0;
    for (const Layer& layer : m_hub.layers)
        if (layer.role == Layer::StopMotion)
            for (const auto& [key, frame] : layer.frames)
                hasCaptures = hasCaptures || !frame.figures.empty();
    if (hasCaptures &&
        !rebuildPrompts.confirm(title, tr("This will replace the existing Stop Motion timeline "
                                          "with one frame per image in the folder. Continue?")))
        return false;
    // readable and sizes run in parallel: entry j of both belongs to the same still, and
    // unreadable files enter neither.
    QStringList readable;
    std::vector<QSize> sizes;
    for (const QString& file : files) {
        const QSize size = imageFileSize(file);
        if (size.isValid()) {
            readable.append(file);
            sizes.push_back(size);
        }
    }
    if (readable.isEmpty()) {
        rebuildPrompts.inform(tr("None of the files in that folder could be read as images."),
                              title);
        return false;
    }
    if (!m_hub.utilities)
        return false;

    // A project reads its captures only from its own capture folder, so
    // stills from anywhere else are copied into its "Images" first.
    const QString own = normalizeFolderPath(StopMotionSession::captureFolderFor(projectPath));
    // Stills already in the project's capture folder are used where they are.
    if (normalizeFolderPath(chosenRoot) != own) {
        // An unsaved scene's folder is bound (and claimed) before it fills.
        if (StopMotionSession::isTempCaptureFolder(own))
            session->setCaptureRootForProject(projectPath);
        const QString target = own + QStringLiteral("/Images/");
        QDir().mkpath(target);
        QStringList copied;
        for (const QString& file : readable) {
            const QString name = freeTargetName(target, file);
            if (!copyVerified(file, target + name)) {
                rebuildPrompts.inform(
                    tr("The still %1 could not be copied into the capture folder %2; nothing "
                       "was changed.")
                        .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(target)),
                    title);
                return false;
            }
            copied.append(target + name);
        }
        // The copies are in the same order and number as the originals, so sizes still matches by
        // index.
        readable = copied;
    }
    session->store().setRoot(own);
    session->reloadCaptures();

    // The state for undo is taken before ensureStopMotionLayer and ensureStopMotionImageGroup, as
    // either may add to the scene. The layer's keys can only be snapshotted once its index L is
    // known.
    const std::size_t layersBefore = m_hub.layers.size();
    const int cameraBefore = session->cameraAt();
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    const std::vector<Image> imagesBefore = m_hub.images;
    const int L = ensureStopMotionLayer();
    const bool layerCreated = m_hub.layers.size() > layersBefore;
    const std::map<int, QPixmap> thumbnailsBefore = m_hub.thumbnails;
    const LayerKeysSnapshot keysBefore = m_hub.keys().snapshotLayerKeys(L);

    const int groupRow = ensureStopMotionImageGroup();
    // This reference lasts through the loop because the loop adds images, not groups; a group
    // added meanwhile could move the list in memory.
    ImageGroup& group = m_hub.imageGroups[std::size_t(groupRow)];
    // Starts the list afresh, so that still j becomes capture j and is shown by key j.
    group.imageIds.clear();
    // One id for all keys, so that they hold the same figure from frame to frame.
    const int figureId = m_hub.utilities->nextFigureId();
    const double sceneWidth = m_hub.sceneWidth;

    std::map<int, Frame> keys;
    for (int j = 0; j < readable.size(); ++j) {
        Image image;
        // The next id is worked out from the images present, so each image has to be pushed before
        // the following one asks.
        image.id = nextImageId(m_hub.images);
        image.sourcePath = readable[j];
        image.setCaptureFileName(QFileInfo(readable[j]).fileName());
        image.clearEncodedData();
        m_hub.images.push_back(image);
        group.addImageId(image.id, false);
        const QSize size = sizes[std::size_t(j)];
        // Fits the still to the scene's width and keeps its proportions: 4000 x 3000 in a scene
        // 1920 wide gives 3000 / 4000 * 1920 = 1440. The cast avoids an integer division, which
        // would give 0 here. Without a scene width the still's own height is used.
        const double height =
            sceneWidth > 0 ? double(size.height()) / size.width() * sceneWidth : size.height();
        Frame frame;
        frame.tweenType = 0;
        frame.figures = {
            buildImageSequenceFigure(figureId, 1, group.groupId, j, height, *m_hub.utilities)};
        keys[j] = std::move(frame);
    }
    const int n = int(readable.size());
    Layer& layer = m_hub.layers[std::size_t(L)];
    layer.frames = std::move(keys);
    m_hub.keys().ensureLayerStartKey(L);
    // Old thumbnails of these frames show the replaced keys; the copy in thumbnailsBefore is kept
    // for undo.
    for (int j = 0; j < n; ++j)
        m_hub.thumbnails.erase(j);

    m_hub.currentLayer = L;
    m_hub.playback().currentKey = 0;
    std::vector<int> selected(static_cast<std::size_t>(n));
    std::iota(selected.begin(), selected.end(), 0);
    SelectionService& selection = m_hub.selection();
    selection.selectedFrames = selected;
    selection.pickSegment(figureId, 1);
    // The camera goes to the frame after the last still: 24 stills fill frames 0 to 23 and put it
    // at 24.
    session->setCameraAt(n);
    m_hub.setPlayheadFrame(0, true, false);

    {
        // The dialog has no cancel button, as the layer is already replaced. It is
        // application-modal because processEvents below would otherwise let the user edit the
        // scene halfway through.
        QProgressDialog progress(tr("Rebuilding stop-motion timeline…"), QString(), 0, n);
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(400);
        // Capture indices now name the new images, so loaders and records of the old ones must go
        // before anything is loaded.
        invalidateCaptureImages();
        updateCaptureImageCache();
        for (int j = 0; j < n; ++j) {
            // Reads the still on this thread, so that it is there when the thumbnail is drawn on
            // the next line.
            loadCaptureImagesForFrame(j);
            m_hub.updateThumbnail(j);
            // Its thumbnail made, the still goes: the next one decodes into
            // the memory it leaves, still in cache, and the playhead's
            // window is loaded again below.
            if (unloadCaptureImage(j)) {
                // unloadCaptureImage does not update this set. A leftover index would make
                // loadCaptureImagesForFrame take the still for loaded.
                m_loadedCaptures.erase(j);
                invalidateFramesShowingCaptures({j});
            }
            // A shown bar repaints on every value: once per eight stills is
            // as smooth and costs no decode's worth of painting.
            if (j % 8 == 0) {
                progress.setValue(j + 1);
                QCoreApplication::processEvents();
            }
        }
        // The loop has unloaded the playhead's captures too; marking the cache stale makes the
        // update check every capture again.
        invalidateCaptureImages();
        updateCaptureImageCache();
        progress.setValue(n);
    }

    Undo* undo = Undo::instance();
    // A layer made here is undone as a whole. For one that was there before, the entry holds its
    // keys before and after; the property keyframes and markers are passed twice because the
    // rebuild leaves them alone.
    if (layerCreated) {
        undo->addLayerInsert(m_hub.layers[std::size_t(L)], L);
    } else {
        const LayerKeysSnapshot after = m_hub.keys().snapshotLayerKeys(L);
        undo->addTimelineEdit(keysBefore.keys, keysBefore.frames, after.keys, after.frames, L,
                              m_hub.propKeyframes, m_hub.propKeyframes, true, m_hub.markers,
                              m_hub.markers, thumbnailsBefore, m_hub.thumbnails, {}, {}, false);
    }
    // Images, groups and camera position join the entry just added, which makes the rebuild a
    // single undo step. Nothing may add another entry in between.
    undo->attachImages(imagesBefore, m_hub.images, groupsBefore, m_hub.imageGroups);
    undo->patchTopEntry(cameraBefore, n);

    refreshCaptureViews();
    tellSceneFramesChanged();
    m_hub.redrawCanvasAndTimeline();
    m_hub.markModified();
    // The list cannot be empty here, as that case returned early. The names are those in the
    // capture folder, so a still renamed while copying appears under its new name.
    const QString first = QFileInfo(readable.front()).fileName();
    const QString last = QFileInfo(readable.back()).fileName();
    m_hub.showTransientStatus(
        n == 1 ? tr("Rebuilt Stop Motion with 1 frame (%1)").arg(first)
               : tr("Rebuilt Stop Motion with %1 frames (%2 – %3)").arg(n).arg(first, last),
        4000);
    emit m_hub.asDirector().frameNumberChanged(0);
    return true;
}
