/*
 * Runs a stop motion session around the capture engine: each finished capture is put on the
 * timeline, the camera moves on by its hold, and the shot before the camera becomes the line-up
 * image. Camera moves go through setCameraAt, which updates host and store and then refreshes the
 * line-up image from the pending writes, the short held list or a loader thread, in that order.
 * Keyed previews are cached behind flags that a new source image or setting clears.
 * setProjectSections and projectSections carry the session's state in and out of a project, and
 * both wait for pending writes first.
 */
#include "stopmotion/StopMotionSession.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/SceneProjectFiles.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "model/ImageWorker.h"
#include "stopmotion/CaptureFileWriter.h"
#include "stopmotion/CaptureImageCache.h"
#include "stopmotion/CaptureStore.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionProjectFiles.h"
#include "stopmotion/StopMotionService.h"
#include "stopmotion/StopMotionViewportOverlay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// A stop motion layer whose keys all lack figures counts as empty, as does a scene without such a
// layer.
bool holdsCaptures(const std::vector<Layer>& layers) {
    const int index = StopMotionService::stopMotionLayerIndex(layers);
    if (index < 0)
        return false;
    const auto& frames = layers[std::size_t(index)].frames;
    return std::any_of(frames.begin(), frames.end(),
                       [](const auto& key) { return !key.second.figures.empty(); });
}

// A capture shown from its picture as queued takes the copy made to fit in
// its place once that is written: the full-size one stayed in memory for good.
void takeFittedCopy(CaptureFileWriter& writer, const QString& path) {
    QImage picture = writer.takeFittedCopy(path);
    if (picture.isNull())
        return;
    Hub& hub = *Hub::instance();
    StopMotionService& captures = hub.stopMotion();
    for (int index = 0; index < captures.stopMotionCaptureCount(); ++index) {
        const int row = captures.captureImageRow(index);
        if (row < 0)
            continue;
        Image& image = hub.images[std::size_t(row)];
        if (image.sourcePath != path || image.pixmap.isNull() ||
            image.pixmap.size() == picture.size())
            continue;
        // Taken over as it is: the picture comes in the pixmap's format.
        image.pixmap = QPixmap::fromImage(std::move(picture));
        image.resetDerived();
        captures.invalidateFramesShowingCaptures({index});
        // The picture was moved from above, so the loop can't go on comparing sizes with it.
        return;
    }
}

} // namespace

StopMotionSession* StopMotionSession::instance() {
    // Built at the first call and destroyed at program exit, which is why the destructor works
    // from a path kept earlier.
    static StopMotionSession session;
    return &session;
}

StopMotionSession::StopMotionSession()
    : m_store(new CaptureStore(this))
    , m_cache(new CaptureImageCache(m_store, this)) {
    m_cache->setPendingWrites(&StopMotion::instance()->captureWriter());
    // Qt needs the type registered to carry a CaptureRecord through a queued connection.
    qRegisterMetaType<CaptureRecord>();
    connect(StopMotionHost::instance(), &StopMotionHost::captureAdded, this,
            &StopMotionSession::onCaptureImported);
    // Queued: a wait for the writes may come from the middle of an edit.
    connect(
        StopMotionHost::instance(), &StopMotionHost::captureWriteFailed, this,
        [](const QString& fileName, const QString& folder) {
            Hub::instance()->stopMotion().withdrawCapture(fileName, folder);
        },
        Qt::QueuedConnection);
    StopMotion* engine = StopMotion::instance();
    // Queued like the failures: the writes may be waited for mid-edit.
    CaptureFileWriter* writer = &engine->captureWriter();
    connect(
        writer, &CaptureFileWriter::fittedCopyWritten, this,
        [writer](const QString& path) { takeFittedCopy(*writer, path); }, Qt::QueuedConnection);
    connect(engine, &StopMotion::liveViewChanged, this, &StopMotionSession::liveViewChanged);
    // Covers the live image only; code that replaces the last capture clears
    // m_keyedLastCaptureValid itself.
    connect(engine, &StopMotion::newLiveViewImageReady, this, [this] { m_keyedLiveValid = false; });
}

StopMotionSession::~StopMotionSession() {
    // Disconnected first, so that the finished handler can't change the list during this walk or
    // delete the loader a second time. A QThread must have ended before it is deleted, hence the
    // wait.
    for (QThread* loader : m_lineUpLoaders) {
        disconnect(loader, nullptr, this, nullptr);
        loader->wait();
        delete loader;
    }
    // The path was kept: the per-user locations may be gone by now. A folder
    // a backup names stays, and the next start offers it.
    if (!m_tempCapturesInBackup)
        removeFolderOfThisRun(m_tempFolderOfThisRun);
}

StopMotion* StopMotionSession::stopMotion() const {
    return StopMotion::instance();
}

// Waiting alone leaves the results posted, since the constructor connects them as queued. Sending
// this object's posted calls applies withdrawn captures and fitted copies before the method
// returns.
void StopMotionSession::flushCaptureWrites() {
    stopMotion()->waitForPendingWrites();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void StopMotionSession::pauseLiveView(bool pause) {
    stopMotion()->pauseLiveView(pause);
}

int StopMotionSession::liveViewPauseDepth() const {
    return stopMotion()->liveViewPauseCount;
}

bool StopMotionSession::isLiveViewActive() const {
    return stopMotion()->liveViewState > 0;
}

int StopMotionSession::cameraAt() const {
    return m_store->cameraAt();
}

bool StopMotionSession::isCameraAtPlayhead() const {
    return cameraAt() == Hub::instance()->playback().playhead;
}

bool StopMotionSession::stopMotionLayerHasCaptures() const {
    return holdsCaptures(Hub::instance()->layers);
}

int StopMotionSession::stopMotionLayerEnd() const {
    if (!stopMotionLayerHasCaptures())
        return 0;
    const Hub& hub = *Hub::instance();
    return std::max(hub.frames().getTotalFramesInLayer(hub.stopMotion().stopMotionLayerIndex()), 0);
}

int StopMotionSession::endCameraFrame() const {
    const int end = stopMotionLayerEnd();
    if (end <= 0)
        return 0;
    // The last frame that a shot placed at the end would fill: with 10 frames on the layer and a
    // hold of 3 it takes 10, 11 and 12, so 12. A hold below 1 counts as 1.
    return end + std::max(StopMotionHost::instance()->captureNumberOfFrames, 1) - 1;
}

void StopMotionSession::addCameraActions(QMenu* menu) const {
    if (!m_workspaceActive || !menu)
        return;
    menu->addSeparator();
    for (const char* id :
         {"stopmotion_place_capture_camera", "stopmotion_move_capture_camera_end"}) {
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            menu->addAction(action);
    }
}

void StopMotionSession::setCameraAt(int frame) {
    frame = std::max(frame, 0);
    // Written before the early return, so the host agrees with the store even when the frame is
    // not new.
    StopMotionHost::instance()->cameraAtFrame = frame;
    if (frame == m_store->cameraAt())
        return;
    m_store->setCameraAt(frame);
    refreshLineUpImage();
    emit cameraAtChanged(frame);
}

// Unlike setCameraAt, this takes the current layer, the selection and the playhead along, and does
// so even when the camera already stands on the frame.
void StopMotionSession::placeCameraAt(int frame) {
    frame = std::max(frame, 0);
    Hub& hub = *Hub::instance();
    const int layer = hub.stopMotion().stopMotionLayerIndex();
    if (layer >= 0 && layer != hub.currentLayer)
        hub.layerCommands().switchToLayer(layer);
    hub.playback().setFrameSelection({}, false);
    setCameraAt(frame);
    StopMotionHost* host = StopMotionHost::instance();
    host->setShowLiveView(true);
    host->frameNumber = frame;
    hub.setPlayheadFrame(frame, true, false);
}

void StopMotionSession::moveCameraToEnd() {
    placeCameraAt(stopMotionLayerEnd());
}

void StopMotionSession::syncCameraAtToLayerEnd() {
    const int end = stopMotionLayerEnd();
    // The camera follows only when it stands on the last filled frame: with an end of 8 it goes
    // from 7 to 8, while a camera at 3 or already at 8 stays.
    if (end <= 0 || cameraAt() != end - 1)
        return;
    setCameraAt(end);
    // Outside the workspace the playhead is left where the user has it.
    if (!m_workspaceActive)
        return;
    Hub& hub = *Hub::instance();
    hub.playback().setFrameSelection({}, false);
    hub.setPlayheadFrame(end, true, false);
    StopMotionHost::instance()->frameNumber = end;
}

void StopMotionSession::onCaptureImported(const CaptureFrame& frame) {
    if (frame.fileName.isEmpty())
        return;
    ensureCaptureFolder();
    const QFileInfo onDisk(m_store->capturePath(CaptureStore::Images, frame.fileName));
    // The file may still be on its way, so a picture in memory is enough; an empty file counts as
    // none.
    if (!(onDisk.exists() && onDisk.size() > 0) && stopMotion()->capturedImage.isNull() &&
        frame.thumbnail.isNull()) {
        qWarning("StopMotionSession: discarding capture %s — no image on disk or in memory",
                 qPrintable(frame.fileName));
        return;
    }
    Hub& hub = *Hub::instance();
    StopMotionService& captures = hub.stopMotion();
    const int hold = std::max(StopMotionHost::instance()->captureNumberOfFrames, 1);
    CaptureRecord record;
    record.fileName = frame.fileName;
    record.holdFrames = hold;
    record.slot = captures.prepareStopMotionCapture(hold);
    record.image = frame.thumbnail;
    m_store->makeFolders();
    if (!captures.commitStopMotionCapture(record))
        return;
    captureCameraInfo();
    m_cache->notifyUpdated();
    m_cache->setHighestCaptureIndex(std::max(captures.stopMotionCaptureCount() - 1, 0));
    // From frame 12 with a hold of 2 the camera goes to 14, and the line-up image is then sought
    // on frame 13. This has to follow the commit, so that the new shot can be found there.
    setCameraAt(cameraAt() + hold);
    StopMotionHost::instance()->frameNumber = cameraAt();
    hub.setPlayheadFrame(cameraAt(), true, false);
    emit captureCommitted(record);
}

void StopMotionSession::clearLineUpImage(bool announce) {
    StopMotion* engine = stopMotion();
    engine->lastCaptureImage = QImage();
    engine->lastCaptureValid = false;
    m_keyedLastCaptureValid = false;
    // The live view's signal serves for the line-up image too. Through the constructor's
    // connection it also marks the keyed live image stale, which costs one more keying.
    if (announce)
        emit engine->newLiveViewImageReady();
}

void StopMotionSession::refreshLineUpImage() {
    // A reading still under way loses its claim: its result is dropped when the path no longer
    // matches.
    m_lineUpLoading.clear();
    if (cameraAt() <= 0) {
        clearLineUpImage(true);
        return;
    }
    StopMotionService& captures = Hub::instance()->stopMotion();
    std::set<int> shown;
    captures.captureIndicesAtFrame(cameraAt() - 1, shown);
    // Several captures may show on the frame before the camera; the highest index wins, and -1 is
    // passed when there is none.
    const int entry = captures.captureImageRow(shown.empty() ? -1 : *shown.rbegin());
    const std::vector<Image>& images = Hub::instance()->images;
    if (entry < 0 || images[std::size_t(entry)].captureFileName.isEmpty()) {
        clearLineUpImage(true);
        return;
    }
    const QString name = images[std::size_t(entry)].captureFileName;
    const QString live = m_store->capturePath(CaptureStore::LiveView, name);
    // The shot just taken: its live-view copy may still be on its way.
    QImage image = stopMotion()->captureWriter().pendingImage(live);
    if (image.isNull())
        image = heldLineUpImage(live);
    if (image.isNull()) {
        // Until the file is read no other shot stands in for this one.
        clearLineUpImage(true);
        // The shot goes by its live-view path even when the picture comes from the Images folder,
        // so heldLineUpImage finds it either way.
        loadLineUpImage(live, {live, m_store->capturePath(CaptureStore::Images, name)});
        return;
    }
    // Held again even if it came from the list: that moves it to the front.
    holdLineUpImage(live, image);
    showLineUpImage(image);
}

void StopMotionSession::showLineUpImage(const QImage& image) {
    StopMotion* engine = stopMotion();
    engine->lastCaptureImage = image;
    engine->lastCaptureValid = true;
    m_keyedLastCaptureValid = false;
    emit engine->newLiveViewImageReady();
}

QImage StopMotionSession::heldLineUpImage(const QString& path) const {
    for (const HeldLineUp& held : m_heldLineUps) {
        if (held.path != path)
            continue;
        // A file written again since (a rebuilt folder) is read again.
        const QFileInfo file(path);
        // Both times have to exist for a mismatch. A picture held before its file was written has
        // no time and stays good once the file arrives, as does one whose file is gone.
        if (held.modified.isValid() && file.exists() && file.lastModified() != held.modified)
            return {};
        return held.image;
    }
    return {};
}

void StopMotionSession::holdLineUpImage(const QString& path, const QImage& image) {
    // The shot before the camera and the two before it: a delete and its undo
    // move between neighbours.
    constexpr std::size_t kHeld = 3;
    // Removing the path first keeps it in the list once. With C, B, A held, B again gives B, C, A;
    // a new D then gives D, B, C and A falls off the end.
    std::erase_if(m_heldLineUps, [&path](const HeldLineUp& held) { return held.path == path; });
    const QFileInfo file(path);
    m_heldLineUps.insert(m_heldLineUps.begin(),
                         {path, image, file.exists() ? file.lastModified() : QDateTime()});
    if (m_heldLineUps.size() > kHeld)
        m_heldLineUps.resize(kHeld);
}

void StopMotionSession::loadLineUpImage(const QString& path, const QStringList& candidates) {
    // Only the latest request counts: an earlier loader runs to its end, but its result fails the
    // comparison below.
    m_lineUpLoading = path;
    auto* loader = new ImageWorker(-1, candidates);
    connect(loader, &ImageWorker::imageReady, this,
            [this, path](int, const QImage& image, const QString&) {
                // The camera may have moved on while the file was read.
                if (m_lineUpLoading != path)
                    return;
                m_lineUpLoading.clear();
                // refreshLineUpImage cleared the old picture before loading, so a failed read
                // leaves none shown.
                if (image.isNull())
                    return;
                holdLineUpImage(path, image);
                showLineUpImage(image);
            });
    connect(loader, &QThread::finished, this, [this, loader] {
        // Off the list before deletion, or the destructor would wait on a deleted thread.
        // deleteLater, because this runs from the loader's own signal.
        std::erase(m_lineUpLoaders, loader);
        loader->deleteLater();
    });
    m_lineUpLoaders.push_back(loader);
    loader->start();
}

void StopMotionSession::setLineUpOpacity(double opacity) {
    // Clamped before the comparison, so nudging further at either end changes nothing: 0.98 plus
    // 0.05 becomes 1, and the next nudge up is ignored.
    const double next = std::clamp(opacity, 0.0, 1.0);
    if (std::abs(next - m_lineUpOpacity) < 0.0005)
        return;
    m_lineUpOpacity = next;
    emit lineUpOpacityChanged(next);
}

void StopMotionSession::nudgeLineUpOpacity(double delta) {
    setLineUpOpacity(m_lineUpOpacity + delta);
}

void StopMotionSession::invalidateKeyedImages() {
    m_keyedLiveValid = false;
    m_keyedLastCaptureValid = false;
}

void StopMotionSession::setChromaKeyEnabled(bool on) {
    if (m_chromaKeyEnabled == on)
        return;
    m_chromaKeyEnabled = on;
    invalidateKeyedImages();
    emit chromaKeySettingsChanged();
}

void StopMotionSession::setChromaKeyColor(QColor color) {
    // Alpha is forced before the comparison, so colours that differ in alpha alone count as the
    // same.
    color.setAlpha(255);
    if (color == m_chromaKeyColor)
        return;
    invalidateKeyedImages();
    m_chromaKeyColor = color;
    emit chromaKeySettingsChanged();
}

void StopMotionSession::setChromaKeyTolerance(double tolerance) {
    const double next = std::clamp(tolerance, 0.0, 1.0);
    if (std::abs(next - m_chromaKeyTolerance) < 0.000001)
        return;
    m_chromaKeyTolerance = next;
    invalidateKeyedImages();
    emit chromaKeySettingsChanged();
}

void StopMotionSession::setChromaKeySoftness(double softness) {
    const double next = std::clamp(softness, 0.0, 1.0);
    if (std::abs(next - m_chromaKeySoftness) < 0.000001)
        return;
    m_chromaKeySoftness = next;
    invalidateKeyedImages();
    emit chromaKeySettingsChanged();
}

// The cache isn't compared with the source; whoever replaces the source image or a key setting has
// to clear the flag, or the old picture is returned.
QImage StopMotionSession::keyed(const QImage& source, QImage& cache, bool& valid) const {
    if (source.isNull() || !m_chromaKeyEnabled)
        return source;
    if (!valid) {
        cache =
            chromaKeyPreview(source, {m_chromaKeyColor, m_chromaKeyTolerance, m_chromaKeySoftness});
        // Set for a null result too: the source is then shown as it is, and keying is not tried
        // again at each call.
        valid = true;
    }
    return cache.isNull() ? source : cache;
}

QImage StopMotionSession::keyedLiveViewImage() {
    return keyed(stopMotion()->liveImage, m_keyedLive, m_keyedLiveValid);
}

QImage StopMotionSession::keyedLastCaptureImage() {
    return keyed(stopMotion()->lastCaptureImage, m_keyedLastCapture, m_keyedLastCaptureValid);
}

bool StopMotionSession::capturesFromWebcam() const {
    if (stopMotion()->webcamMode)
        return true;
    // Order matters: webcam mode wins over an open camera session, and that session wins over
    // usesWebcam().
    if (const DslrCamera* camera = dslrCamera(); camera && camera->isSessionOpen())
        return false;
    return usesWebcam();
}

bool StopMotionSession::preferLiveView() const {
    return m_cache->preferLiveView();
}

void StopMotionSession::setPreferLiveView(bool prefer) {
    m_cache->setPreferLiveView(prefer);
    Hub::instance()->stopMotion().reloadCaptureImages();
    emit preferLiveViewChanged(prefer);
}

void StopMotionSession::setWorkspaceActive(bool active) {
    if (m_workspaceActive == active)
        return;
    m_workspaceActive = active;
    emit workspaceActiveChanged(active);
    if (active) {
        refreshLineUpImage();
        restoreCamera();
    }
}

void StopMotionSession::resetOptions() {
    StopMotion* engine = stopMotion();
    engine->setReviewTime(0);
    StopMotionHost::instance()->setCaptureNumberOfFrames(1);
    if (m_chromaKeyEnabled) {
        m_chromaKeyEnabled = false;
        invalidateKeyedImages();
        emit chromaKeySettingsChanged();
    }
    // The setters send a signal only for a real change, so a reset of settings already at these
    // values is silent.
    setChromaKeyColor(QColor(0, 180, 0));
    setChromaKeyTolerance(0.25);
    setChromaKeySoftness(0.08);
    StopMotionLight& light = engine->light();
    light.setBlackCapture(false);
    for (int screen = 0; screen < 3; ++screen) {
        light.setScreenOverlay(screen, false);
        light.setScreenColor(screen, QColor(0, 0, 0));
    }
}

void StopMotionSession::resetForNewScene() {
    // Writes under way belong to the old scene's folder and have to end before its store is
    // cleared and its temporary folder left.
    stopMotion()->waitForPendingWrites();
    m_store->clear();
    m_cache->clear();
    resetOptions();
    StopMotionHost::instance()->selectPath(-1);
    StopMotion* engine = stopMotion();
    engine->nextCaptureNumber = 1;
    engine->lastCaptureValid = false;
    engine->lastCaptureImage = QImage();
    m_heldLineUps.clear();
    // A line-up image still being read for the old scene then lands nowhere.
    m_lineUpLoading.clear();
    engine->capturedImage = QImage();
    invalidateKeyedImages();
    Canon::instance().setLiveViewOffset(0);
    m_projectSections = StopMotionSections();
    clearCameraInfo();
    StopMotionHost::instance()->clearPaths();
    // The previous scene's unsaved captures go; any other run's stay.
    leaveTempCaptureFolder();
    setCaptureRootForProject(QStringLiteral("Untitled"));
    StopMotionHost* host = StopMotionHost::instance();
    // Written here and announced without a check: setCameraAt would stay silent if the store
    // already stood at 0.
    host->cameraAtFrame = 0;
    emit cameraAtChanged(0);
    // The old scene's test shot and list belong to its folder.
    host->clearTestShot();
    emit host->updateTestShots();
}

StopMotionSections StopMotionSession::projectSections(const std::vector<Image>* written) {
    // A saved project finds every file of its captures in place.
    stopMotion()->waitForPendingWrites();
    // Starts from the sections as they were read, so a field not set below goes back unchanged.
    StopMotionSections sections = m_projectSections;
    // Only a scene that shoots stop motion or shows captures keeps a capture
    // section; the scene's own layers say so, also while a clip's layers are shown.
    const std::vector<Layer>& saved = sceneProjectFiles().topLevelLayers();
    const bool shoots = StopMotionService::stopMotionLayerIndex(saved) >= 0;
    // Unsaved captures move into the project's own folder before they shoot
    // on; the file names that folder already.
    const QString root =
        isTempCaptureFolder(m_store->root())
            ? captureFolderFor(Hub::instance()->stopMotion().projectFiles().getProjectPath())
            : m_store->root();
    // Stills shot inside a clip sit on no layer of the scene's own, yet the
    // file must name their folder: a backup lies apart from its project's.
    // A still kept only for an undo is in no file and names nothing.
    const bool showsCaptures =
        written ? std::any_of(written->begin(), written->end(),
                              [](const Image& image) { return !image.captureFileName.isEmpty(); })
                : !Hub::instance()->stopMotion().captureFileNames().isEmpty();
    sections.captureRoot =
        (shoots || showsCaptures) && !root.isEmpty() ? normalizeFolderPath(root) : QString();
    // The file now names the temporary folder, so the destructor must not remove it; the flag is
    // not taken back here.
    if (isTempCaptureFolder(sections.captureRoot))
        m_tempCapturesInBackup = true;
    sections.cameraAt = cameraAt();
    // Both steer how setProjectSections opens a file and say nothing of the captures themselves,
    // so the saved sections start without them.
    sections.foreignRoot.clear();
    sections.recovered = false;
    // The record names the camera of the captures, taken at the shot or read
    // from the file: the camera in use now may have shot none of them. None
    // without captures in the file (a clip's figure on the layer is none);
    // the session keeps its record, for shots a redo brings back.
    sections.cameraInfo = showsCaptures ? m_cameraInfo : StopMotionCameraInfo();
    sections.options = currentOptions();
    sections.hasOptions = shoots || sections.options != StopMotionOptions();
    // A project that never had paths saves back as it was read.
    sections.paths = StopMotionHost::instance()->paths();
    sections.hasPaths = m_projectSections.hasPaths || !sections.paths.empty();
    return sections;
}

void StopMotionSession::setProjectSections(const StopMotionSections& sections) {
    stopMotion()->waitForPendingWrites();
    m_projectSections = sections;
    m_store->clear();
    m_cache->clear();
    // Defaults first: a project without options must not inherit those of the one before, and
    // applyOptions comes on top.
    resetOptions();
    m_cameraInfo = sections.cameraInfo;
    // The camera opens later; its live-view offset is the project's now.
    Canon::instance().setLiveViewOffset(m_cameraInfo.liveViewOffset);
    if (sections.hasOptions)
        applyOptions(sections.options);
    // Recovery reads from the foreign folder if the file named one, otherwise from captureRoot.
    // Without recovery only captureRoot is used, and an empty one sets no root here.
    if (sections.recovered)
        recoverCaptures(sections.foreignRoot.isEmpty() ? sections.captureRoot
                                                       : sections.foreignRoot);
    else if (!sections.captureRoot.isEmpty())
        m_store->setRoot(sections.captureRoot);
    // Set on the store alone, without a signal or line-up refresh: setCameraAt would look for the
    // line-up image among captures not reloaded yet.
    m_store->setCameraAt(sections.cameraAt);
    reloadCaptures();
    // A project without the element has no paths.
    StopMotionHost::instance()->clearPaths();
    if (sections.hasPaths)
        StopMotionHost::instance()->setPaths(sections.paths);
    if (!sections.foreignRoot.isEmpty() && !sections.recovered)
        Hub::instance()->showTransientStatus(
            tr("The project named a capture folder elsewhere; its captures are read from %1, "
               "beside the project. If captures are missing, copy them there from the old "
               "folder and open the project again.")
                .arg(QDir::toNativeSeparators(sections.captureRoot)),
            8000);
}

// Never null: a camera set in m_dslrCamera comes first, otherwise the shared instance is used.
DslrCamera* StopMotionSession::dslrCamera() const {
    return m_dslrCamera ? m_dslrCamera : &Canon::instance();
}
